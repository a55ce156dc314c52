import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../../core/api';
import type { Bilingual } from '../../../core/text/bilingual';
import {
  chooseWay,
  DictationController,
  type DictationPlatform,
  type Recognizer,
} from './controller';
import { cutText, joinDictation } from './join';
import { dictationTexts as m, microphoneMessage, transcriptionMessage } from './messages';
import type { Recording } from './recording';
import { encodeWav, resample, WAV_RATE } from './wav';

describe('the joining rule', () => {
  it.each([
    ['Test', '  hallo   welt ', 'Test hallo welt'],
    ['', '  hallo   welt ', 'hallo welt'],
    ['Test ', 'hallo', 'Test hallo'],
    ['Test\n', 'hallo', 'Test\nhallo'],
    ['Test', ' \n\t ', 'Test'],
    ['Test', 'a\n\nb', 'Test a b'],
  ])('%j plus %j gives %j', (draft, addition, joined) => {
    expect(joinDictation(draft, addition)).toBe(joined);
  });

  it('cuts a draft of 7990 characters plus 20 to 8000', () => {
    const joined = joinDictation('x'.repeat(7990), 'y'.repeat(20));
    expect(joined).toBe(`${'x'.repeat(7990)} ${'y'.repeat(9)}`);
    expect(joined.length).toBe(8000);
  });

  it('never cuts an emoji in half at 8000', () => {
    const joined = joinDictation('x'.repeat(7997), 'a😀b');
    expect(joined).toBe(`${'x'.repeat(7997)} a`);
    expect(cutText(`${'x'.repeat(7999)}😀`)).toBe('x'.repeat(7999));
    expect(cutText(`${'x'.repeat(7998)}😀z`)).toBe(`${'x'.repeat(7998)}😀`);
    // The cut text survives JSON on its way to the service.
    expect(() => encodeURIComponent(cutText(`${'x'.repeat(7999)}😀`))).not.toThrow();
  });
});

describe('the way', () => {
  it.each([
    [false, true, false, false, 'live'],
    [false, true, true, true, 'live'],
    [true, true, true, true, 'record'],
    [true, true, false, true, 'none'],
    [false, false, true, true, 'record'],
    [false, false, true, false, 'none'],
    [false, false, false, true, 'none'],
  ] as const)(
    'desktop %s, recognition %s, key %s, recording %s: %s',
    (desktop, recognition, canTranscribe, canRecord, way) => {
      expect(chooseWay({ desktop, recognition, canTranscribe, canRecord })).toBe(way);
    },
  );
});

describe('failures to messages', () => {
  it.each([
    [new ApiError('no_transcription_key', 409), false, m.noWayBrowser],
    [new ApiError('no_transcription_key', 409), true, m.noWayDesktop],
    [new ApiError('too_many_requests', 429), true, m.tooMany],
    [new ApiError('too_long', 413, undefined, 'too_long'), true, m.tooLong],
    [new ApiError('payload_too_large', 413), true, m.tooLong],
    [new ApiError('transcription_failed', 502, undefined, 'too_long'), true, m.tooLong],
    [new ApiError('transcription_failed', 502, undefined, 'auth'), true, m.auth],
    [new ApiError('transcription_failed', 502, undefined, 'rate'), true, m.rate],
    [new ApiError('unreachable', 0), true, m.unreachable],
    [new ApiError('transcription_failed', 502, undefined, 'unreachable'), true, m.unreachable],
    [new ApiError('transcription_failed', 502), true, m.general],
    [new Error('boom'), true, m.general],
    ['no error at all', false, m.general],
  ])('%s (desktop %s)', (error, desktop, message) => {
    expect(transcriptionMessage(error, desktop)).toBe(message);
  });

  it.each([
    ['NotAllowedError', m.blocked],
    ['SecurityError', m.blocked],
    ['NotFoundError', m.noMicrophone],
    ['OverconstrainedError', m.noMicrophone],
    ['NotReadableError', m.busy],
    ['AbortError', m.general],
  ])('a microphone refused with %s', (name, message) => {
    expect(microphoneMessage(new DOMException('refused', name))).toBe(message);
  });
});

describe('the WAV writer', () => {
  it('writes a mono 16 kHz 16-bit header and the resampled length', () => {
    const second = new Float32Array(48000).fill(0.5);
    const bytes = encodeWav([second.subarray(0, 20000), second.subarray(20000)], 48000);
    const view = new DataView(bytes.buffer);
    const text = (at: number) => String.fromCharCode(...bytes.subarray(at, at + 4));
    expect([text(0), text(8), text(12), text(36)]).toEqual(['RIFF', 'WAVE', 'fmt ', 'data']);
    expect(view.getUint32(4, true)).toBe(bytes.length - 8);
    expect(view.getUint16(20, true)).toBe(1); // PCM
    expect(view.getUint16(22, true)).toBe(1); // mono
    expect(view.getUint32(24, true)).toBe(WAV_RATE);
    expect(view.getUint32(28, true)).toBe(32000);
    expect(view.getUint16(34, true)).toBe(16);
    expect(view.getUint32(40, true)).toBe(16000 * 2);
    expect(bytes.length).toBe(44 + 32000);
    expect(view.getInt16(44 + 100, true)).toBe(Math.floor(0.5 * 0x7fff));
  });

  it('keeps a rising ramp rising when it resamples 44.1 kHz', () => {
    const ramp = Float32Array.from({ length: 4410 }, (_, i) => i / 4410);
    const out = resample(ramp, 44100);
    expect(out.length).toBe(1600);
    expect(out[800]).toBeCloseTo(800 / 1600, 2);
  });
});

// ---- the controller against a scripted platform ----

interface Fake {
  platform: DictationPlatform;
  draft: { value: string };
  reports: Bilingual[];
  controller: DictationController;
  granted: MediaStream[];
  stopped: () => number;
  grant: (() => void) | null;
  refuse: ((e: unknown) => void) | null;
  answer: ((text: string) => void) | null;
  fail: ((e: unknown) => void) | null;
  recognizer: (Recognizer & { started: boolean; aborted: boolean }) | null;
  recordingData: Blob | null;
  canTranscribe: boolean;
}

function fakeStream(counter: { stopped: number }): MediaStream {
  const track = { stop: () => counter.stopped++ };
  return { getTracks: () => [track] } as unknown as MediaStream;
}

function setUp(o: { desktop?: boolean; recognition?: boolean; canTranscribe?: boolean } = {}) {
  const counter = { stopped: 0 };
  const f = {
    draft: { value: 'Test' },
    reports: [] as Bilingual[],
    granted: [] as MediaStream[],
    stopped: () => counter.stopped,
    grant: null,
    refuse: null,
    answer: null,
    fail: null,
    recognizer: null,
    recordingData: new Blob(['opus'], { type: 'audio/webm' }),
    canTranscribe: o.canTranscribe ?? true,
  } as unknown as Fake;
  f.platform = {
    desktop: o.desktop ?? true,
    canRecord: true,
    makeRecognizer: o.recognition
      ? () => {
          const r = {
            lang: '',
            continuous: false,
            interimResults: false,
            onresult: null,
            onerror: null,
            onend: null,
            started: false,
            aborted: false,
            start() {
              r.started = true;
            },
            stop() {
              r.onend?.();
            },
            abort() {
              r.aborted = true;
            },
          } as Fake['recognizer'] & object;
          f.recognizer = r;
          return r;
        }
      : undefined,
    getMicrophone: () =>
      new Promise<MediaStream>((resolve, reject) => {
        f.grant = () => {
          const stream = fakeStream(counter);
          f.granted.push(stream);
          resolve(stream);
        };
        f.refuse = reject;
      }),
    startRecording: (): Recording => ({
      stop: () => Promise.resolve(f.recordingData),
      abort: () => undefined,
    }),
    transcribe: () =>
      new Promise((resolve, reject) => {
        f.answer = (text) => resolve({ text });
        f.fail = reject;
      }),
    now: () => Date.now(),
  };
  f.controller = new DictationController(f.platform, {
    lang: () => 'de',
    canTranscribe: () => f.canTranscribe,
    readDraft: () => f.draft.value,
    writeDraft: (d) => (f.draft.value = d),
    report: (text) => f.reports.push(text),
  });
  return f;
}

const flush = () => new Promise((r) => setTimeout(r, 0));

describe('recording', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'] });
  });
  afterEach(() => vi.useRealTimers());

  it('records, transcribes and joins the text to the draft of that moment', async () => {
    const f = setUp();
    f.controller.toggle();
    expect(f.controller.snapshot.state).toBe('record');
    f.grant!();
    await flush();
    vi.advanceTimersByTime(2600);
    expect(f.controller.snapshot).toEqual({ state: 'record', seconds: 2 });
    f.controller.toggle();
    await flush();
    expect(f.controller.snapshot.state).toBe('transcribing');
    expect(f.stopped()).toBe(1); // the microphone is released
    f.controller.toggle(); // does nothing while transcribing
    f.draft.value = 'Test';
    f.answer!('  hallo   welt ');
    await flush();
    expect(f.draft.value).toBe('Test hallo welt');
    expect(f.controller.snapshot.state).toBe('idle');
    expect(f.reports).toEqual([]);
  });

  it('stops by itself at 300 seconds and transcribes without a press', async () => {
    const f = setUp();
    f.controller.toggle();
    f.grant!();
    await flush();
    vi.advanceTimersByTime(299_000);
    expect(f.controller.snapshot).toEqual({ state: 'record', seconds: 299 });
    vi.advanceTimersByTime(1_000);
    await flush();
    expect(f.controller.snapshot.state).toBe('transcribing');
    f.answer!('fertig');
    await flush();
    expect(f.draft.value).toBe('Test fertig');
  });

  it.each([
    ['a blank answer', (f: Fake) => f.answer!('  '), m.nothing],
    ['an API failure', (f: Fake) => f.fail!(new ApiError('x', 502, undefined, 'rate')), m.rate],
    ['a failure that is no ApiError', (f: Fake) => f.fail!(new TypeError('x')), m.general],
  ])('reports %s and keeps the draft', async (_what, end, message) => {
    const f = setUp();
    f.controller.toggle();
    f.grant!();
    await flush();
    f.controller.stop();
    await flush();
    end(f);
    await flush();
    expect(f.reports).toEqual([message]);
    expect(f.draft.value).toBe('Test');
    expect(f.controller.snapshot.state).toBe('idle');
  });

  it('returns to idle without data and without a request', async () => {
    const f = setUp();
    f.recordingData = null;
    f.controller.toggle();
    f.grant!();
    await flush();
    f.controller.stop();
    await flush();
    expect(f.controller.snapshot.state).toBe('idle');
    expect(f.answer).toBeNull();
  });

  it('reports a refused microphone', async () => {
    const f = setUp();
    f.controller.toggle();
    f.refuse!(new DOMException('no', 'NotAllowedError'));
    await flush();
    expect(f.reports).toEqual([m.blocked]);
    expect(f.controller.snapshot.state).toBe('idle');
  });

  it('reports the general error when no recorder can be made, and releases the microphone', async () => {
    const f = setUp();
    f.platform.startRecording = () => {
      throw new Error('The MediaRecorder is unsupported on this platform');
    };
    f.controller.toggle();
    f.grant!();
    await flush();
    expect(f.reports).toEqual([m.general]);
    expect(f.stopped()).toBe(1);
  });

  it('ignores the answer of a transcription cancelled by a chat switch', async () => {
    const f = setUp();
    f.controller.toggle();
    f.grant!();
    await flush();
    f.controller.stop();
    await flush();
    f.controller.cancel();
    expect(f.controller.snapshot.state).toBe('idle');
    f.draft.value = 'new chat draft';
    f.answer!('alter Text');
    await flush();
    expect(f.draft.value).toBe('new chat draft');
    expect(f.reports).toEqual([]);
  });

  it('releases a microphone granted only after a cancel', async () => {
    const f = setUp();
    f.controller.toggle();
    f.controller.cancel();
    f.grant!();
    await flush();
    expect(f.stopped()).toBe(1);
    expect(f.controller.snapshot.state).toBe('idle');
  });

  it('explains the missing way, in the shell and in a browser', () => {
    const desktop = setUp({ canTranscribe: false });
    desktop.controller.toggle();
    expect(desktop.reports).toEqual([m.noWayDesktop]);
    const browser = setUp({ desktop: false, canTranscribe: false });
    browser.controller.toggle();
    expect(browser.reports).toEqual([m.noWayBrowser]);
  });
});

describe('live recognition', () => {
  it('joins the best transcripts to the draft as it was', () => {
    const f = setUp({ desktop: false, recognition: true });
    f.controller.toggle();
    const r = f.recognizer!;
    expect([r.lang, r.continuous, r.interimResults, r.started]).toEqual([
      'de-DE',
      true,
      true,
      true,
    ]);
    expect(f.controller.snapshot.state).toBe('live');
    r.onresult!({ results: [[{ transcript: ' hallo ' }], [{ transcript: '' }]] });
    r.onresult!({ results: [[{ transcript: ' hallo ' }], [{ transcript: 'welt  ' }]] });
    expect(f.draft.value).toBe('Test hallo welt');
    f.controller.toggle();
    expect(f.controller.snapshot.state).toBe('idle');
    expect(f.reports).toEqual([]);
  });

  it('reports nothing understood once after "no-speech", and errors by their code', () => {
    const f = setUp({ desktop: false, recognition: true });
    f.controller.toggle();
    f.recognizer!.onerror!({ error: 'no-speech' });
    f.recognizer!.onend!();
    expect(f.reports).toEqual([m.nothing]);
    f.controller.toggle();
    f.recognizer!.onerror!({ error: 'network' });
    f.recognizer!.onend!();
    expect(f.reports).toEqual([m.nothing, m.network]);
  });

  it('aborts on cancel without touching the draft', () => {
    const f = setUp({ desktop: false, recognition: true });
    f.controller.toggle();
    const r = f.recognizer!;
    f.controller.cancel();
    expect(r.aborted).toBe(true);
    r.onresult!({ results: [[{ transcript: 'spät' }]] });
    r.onend!();
    expect(f.draft.value).toBe('Test');
    expect(f.reports).toEqual([]);
  });

  it('reports the general error when it cannot start', () => {
    const f = setUp({ desktop: false, recognition: true });
    const make = f.platform.makeRecognizer!;
    f.platform.makeRecognizer = () => {
      const r = make();
      r.start = () => {
        throw new Error('already started');
      };
      return r;
    };
    f.controller.toggle();
    expect(f.reports).toEqual([m.general]);
    expect(f.controller.snapshot.state).toBe('idle');
  });
});
