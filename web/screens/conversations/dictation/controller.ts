// The dictation controller behind the composer's button: picks the way (the browser's live
// speech recognition, a recording the service transcribes, or none), runs it, adds the text to
// the draft by the joining rule and reports failures. Everything of the platform comes in
// through `DictationPlatform`, so the rules run the same in units and in the app.
import type { Bilingual, Lang } from '../../../core/text/bilingual';
import { joinDictation } from './join';
import {
  dictationTexts,
  microphoneMessage,
  noWayMessage,
  recognitionMessage,
  transcriptionMessage,
} from './messages';
import type { Recording, StartRecording } from './recording';

export type DictationWay = 'live' | 'record' | 'none';
export type DictationState = 'idle' | 'live' | 'record' | 'transcribing';

export const LONGEST_RECORDING_S = 300;
export const ELAPSED_TICK_MS = 250;
export const RECOGNITION_LANGS: Record<Lang, string> = { de: 'de-DE', en: 'en-US' };

/** The part of the browser's speech recognition the controller uses. */
export interface Recognizer {
  lang: string;
  continuous: boolean;
  interimResults: boolean;
  onresult: ((event: { results: ArrayLike<ArrayLike<{ transcript: string }>> }) => void) | null;
  onerror: ((event: { error: string }) => void) | null;
  onend: (() => void) | null;
  start(): void;
  stop(): void;
  abort(): void;
}

export interface DictationPlatform {
  desktop: boolean;
  /** Makes a recogniser; absent when the browser offers no speech recognition. */
  makeRecognizer?: () => Recognizer;
  /** Whether microphone and some way to record exist. */
  canRecord: boolean;
  getMicrophone: () => Promise<MediaStream>;
  startRecording: StartRecording;
  transcribe: (audio: Blob, lang: Lang) => Promise<{ text: string }>;
  now: () => number;
}

/** What the composer hands in, read afresh at every use. */
export interface DictationInputs {
  lang: () => Lang;
  canTranscribe: () => boolean;
  readDraft: () => string;
  writeDraft: (draft: string) => void;
  report: (text: Bilingual) => void;
}

export interface DictationSnapshot {
  state: DictationState;
  seconds: number;
}

/** The way, from what the platform offers and whether the service can transcribe. */
export function chooseWay(o: {
  desktop: boolean;
  recognition: boolean;
  canTranscribe: boolean;
  canRecord: boolean;
}): DictationWay {
  if (!o.desktop && o.recognition) return 'live';
  if (o.canTranscribe && o.canRecord) return 'record';
  return 'none';
}

function release(stream: MediaStream): void {
  for (const track of stream.getTracks()) track.stop();
}

export class DictationController {
  private snapshotValue: DictationSnapshot = { state: 'idle', seconds: 0 };
  private readonly listeners = new Set<() => void>();
  // Raised by every cancel: work started under an older value has no effect any more.
  private generation = 0;
  private recognizer: Recognizer | null = null;
  private recording: { stream: MediaStream; recording: Recording } | null = null;
  private ticker: ReturnType<typeof setInterval> | null = null;

  constructor(
    private readonly platform: DictationPlatform,
    private readonly inputs: DictationInputs,
  ) {}

  get snapshot(): DictationSnapshot {
    return this.snapshotValue;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  way(): DictationWay {
    return chooseWay({
      desktop: this.platform.desktop,
      recognition: Boolean(this.platform.makeRecognizer),
      canTranscribe: this.inputs.canTranscribe(),
      canRecord: this.platform.canRecord,
    });
  }

  toggle(): void {
    const { state } = this.snapshotValue;
    if (state === 'live' || state === 'record') {
      this.stop();
      return;
    }
    if (state === 'transcribing') return;
    const way = this.way();
    if (way === 'live') this.startLive();
    else if (way === 'record') void this.startRecording();
    else this.inputs.report(noWayMessage(this.platform.desktop));
  }

  /** Stops a running recognition or recording; a recording then goes to transcription. */
  stop(): void {
    if (this.recognizer) {
      this.recognizer.stop();
      return;
    }
    if (this.recording) {
      void this.finishRecording();
      return;
    }
    // The microphone has not answered yet: nothing was recorded, so nothing is sent.
    if (this.snapshotValue.state === 'record') this.cancel();
  }

  /** Ends whatever runs without any effect on a draft (another chat opened, composer gone). */
  cancel(): void {
    this.generation++;
    if (this.recognizer) {
      const recognizer = this.recognizer;
      this.recognizer = null;
      recognizer.abort();
    }
    if (this.recording) {
      const { stream, recording } = this.recording;
      this.recording = null;
      recording.abort();
      release(stream);
    }
    this.stopTicker();
    this.set({ state: 'idle', seconds: 0 });
  }

  private set(next: DictationSnapshot): void {
    if (next.state === this.snapshotValue.state && next.seconds === this.snapshotValue.seconds)
      return;
    this.snapshotValue = next;
    for (const listener of [...this.listeners]) listener();
  }

  private stopTicker(): void {
    if (this.ticker !== null) clearInterval(this.ticker);
    this.ticker = null;
  }

  private startLive(): void {
    const generation = this.generation;
    const base = this.inputs.readDraft();
    let heard = false;
    let reported = false;
    let recognizer: Recognizer;
    try {
      recognizer = this.platform.makeRecognizer!();
      recognizer.lang = RECOGNITION_LANGS[this.inputs.lang()];
      recognizer.continuous = true;
      recognizer.interimResults = true;
      recognizer.onresult = (event) => {
        if (generation !== this.generation) return;
        const parts: string[] = [];
        for (let i = 0; i < event.results.length; i++) {
          const best = event.results[i]?.[0]?.transcript.trim();
          if (best) parts.push(best);
        }
        const text = parts.join(' ');
        if (text) heard = true;
        this.inputs.writeDraft(joinDictation(base, text));
      };
      recognizer.onerror = (event) => {
        if (generation !== this.generation) return;
        if (event.error === 'no-speech' || event.error === 'aborted') return;
        reported = true;
        this.inputs.report(recognitionMessage(event.error));
      };
      recognizer.onend = () => {
        if (generation !== this.generation) return;
        this.recognizer = null;
        if (!heard && !reported) this.inputs.report(dictationTexts.nothing);
        this.set({ state: 'idle', seconds: 0 });
      };
      recognizer.start();
    } catch {
      this.recognizer = null;
      this.inputs.report(dictationTexts.general);
      this.set({ state: 'idle', seconds: 0 });
      return;
    }
    this.recognizer = recognizer;
    this.set({ state: 'live', seconds: 0 });
  }

  private async startRecording(): Promise<void> {
    const generation = this.generation;
    this.set({ state: 'record', seconds: 0 });
    let stream: MediaStream;
    try {
      stream = await this.platform.getMicrophone();
    } catch (error) {
      if (generation !== this.generation) return;
      this.inputs.report(microphoneMessage(error));
      this.set({ state: 'idle', seconds: 0 });
      return;
    }
    if (generation !== this.generation || this.snapshotValue.state !== 'record') {
      release(stream); // granted only after a cancel
      return;
    }
    let recording: Recording;
    try {
      recording = this.platform.startRecording(stream);
    } catch {
      release(stream);
      this.inputs.report(dictationTexts.general);
      this.set({ state: 'idle', seconds: 0 });
      return;
    }
    this.recording = { stream, recording };
    const started = this.platform.now();
    this.ticker = setInterval(() => {
      const seconds = Math.floor((this.platform.now() - started) / 1000);
      if (seconds >= LONGEST_RECORDING_S) {
        this.set({ state: 'record', seconds: LONGEST_RECORDING_S });
        void this.finishRecording();
      } else {
        this.set({ state: 'record', seconds });
      }
    }, ELAPSED_TICK_MS);
  }

  private async finishRecording(): Promise<void> {
    const running = this.recording;
    if (!running) return;
    this.recording = null;
    this.stopTicker();
    const generation = this.generation;
    let audio: Blob | null = null;
    try {
      audio = await running.recording.stop();
    } catch {
      audio = null;
    }
    release(running.stream);
    if (generation !== this.generation) return;
    if (!audio || audio.size === 0) {
      this.set({ state: 'idle', seconds: 0 });
      return;
    }
    this.set({ state: 'transcribing', seconds: this.snapshotValue.seconds });
    try {
      const answer = await this.platform.transcribe(audio, this.inputs.lang());
      if (generation !== this.generation) return;
      const text = typeof answer?.text === 'string' ? answer.text : '';
      if (text.trim()) this.inputs.writeDraft(joinDictation(this.inputs.readDraft(), text));
      else this.inputs.report(dictationTexts.nothing);
    } catch (error) {
      if (generation !== this.generation) return;
      this.inputs.report(transcriptionMessage(error, this.platform.desktop));
    }
    this.set({ state: 'idle', seconds: 0 });
  }
}
