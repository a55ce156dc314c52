// Recording the microphone: MediaRecorder in the first format the platform supports, else PCM
// through Web Audio written as WAV (WebKitGTK offers MediaRecorder but cannot record with it).
import { encodeWav } from './wav';

/** Formats in order of preference. */
export const RECORDING_TYPES = [
  'audio/webm;codecs=opus',
  'audio/webm',
  'audio/mp4',
  'audio/ogg;codecs=opus',
] as const;
export const RECORDING_BITS_PER_SECOND = 64000;
export const RECORDING_CHUNK_MS = 1000;

/** A running recording of one microphone stream. */
export interface Recording {
  /** Ends the recording; the recorded audio, or null when nothing was recorded. */
  stop(): Promise<Blob | null>;
  /** Ends the recording and drops what it holds. */
  abort(): void;
}

/** Starts a recording of `stream`; throws when the platform can record it in no way. */
export type StartRecording = (stream: MediaStream) => Recording;

function startMediaRecorder(stream: MediaStream): Recording {
  const supported =
    typeof MediaRecorder.isTypeSupported === 'function'
      ? RECORDING_TYPES.find((type) => MediaRecorder.isTypeSupported(type))
      : undefined;
  const recorder = new MediaRecorder(stream, {
    ...(supported ? { mimeType: supported } : {}),
    audioBitsPerSecond: RECORDING_BITS_PER_SECOND,
  });
  const chunks: Blob[] = [];
  recorder.ondataavailable = (event) => {
    if (event.data.size > 0) chunks.push(event.data);
  };
  recorder.start(RECORDING_CHUNK_MS);
  const finished = new Promise<void>((resolve) => {
    recorder.onstop = () => resolve();
    recorder.onerror = () => resolve();
  });
  const end = () => {
    if (recorder.state !== 'inactive') recorder.stop();
  };
  return {
    async stop() {
      end();
      await finished;
      if (!chunks.length) return null;
      return new Blob(chunks, { type: recorder.mimeType || supported || 'audio/webm' });
    },
    abort() {
      chunks.length = 0;
      end();
    },
  };
}

type AudioContextClass = typeof AudioContext;

function audioContextClass(): AudioContextClass | undefined {
  const w = globalThis as {
    AudioContext?: AudioContextClass;
    webkitAudioContext?: AudioContextClass;
  };
  return w.AudioContext ?? w.webkitAudioContext;
}

function startWebAudio(stream: MediaStream): Recording {
  const Context = audioContextClass();
  if (!Context) throw new Error('no Web Audio');
  const context = new Context();
  const source = context.createMediaStreamSource(stream);
  // A script processor needs no module file, which the content security policy would have to
  // allow; it is old but works in every engine here.
  const processor = context.createScriptProcessor(4096, 1, 1);
  const chunks: Float32Array[] = [];
  processor.onaudioprocess = (event) => {
    chunks.push(new Float32Array(event.inputBuffer.getChannelData(0)));
  };
  source.connect(processor);
  processor.connect(context.destination);
  void context.resume();
  const end = () => {
    processor.onaudioprocess = null;
    source.disconnect();
    processor.disconnect();
    void context.close();
  };
  return {
    stop() {
      const rate = context.sampleRate;
      end();
      if (!chunks.some((c) => c.length)) return Promise.resolve(null);
      return Promise.resolve(new Blob([encodeWav(chunks, rate)], { type: 'audio/wav' }));
    },
    abort() {
      chunks.length = 0;
      end();
    },
  };
}

/** MediaRecorder when it can be created and started, else Web Audio; throws when both fail. */
export const startRecording: StartRecording = (stream) => {
  if (typeof MediaRecorder === 'function') {
    try {
      return startMediaRecorder(stream);
    } catch {
      // "The MediaRecorder is unsupported on this platform": record PCM instead.
    }
  }
  return startWebAudio(stream);
};

/** Whether this platform can ask for a microphone and record it in some way. */
export function platformCanRecord(): boolean {
  const devices = typeof navigator !== 'undefined' ? navigator.mediaDevices : undefined;
  return (
    typeof devices?.getUserMedia === 'function' &&
    (typeof MediaRecorder === 'function' || audioContextClass() !== undefined)
  );
}
