// Mono 16 kHz 16-bit WAV from Web Audio's float samples: the recording format where the
// platform cannot record compressed audio (WebKitGTK), about 32 kB a second.

export const WAV_RATE = 16000;

/** The samples resampled from `rate` to WAV_RATE by linear interpolation. */
export function resample(samples: Float32Array, rate: number): Float32Array {
  if (rate === WAV_RATE) return samples;
  const length = Math.floor((samples.length * WAV_RATE) / rate);
  const out = new Float32Array(length);
  const step = rate / WAV_RATE;
  for (let i = 0; i < length; i++) {
    const at = i * step;
    const left = Math.floor(at);
    const right = Math.min(left + 1, samples.length - 1);
    const weight = at - left;
    out[i] = samples[left] * (1 - weight) + samples[right] * weight;
  }
  return out;
}

function joined(chunks: readonly Float32Array[]): Float32Array {
  const all = new Float32Array(chunks.reduce((n, c) => n + c.length, 0));
  let at = 0;
  for (const chunk of chunks) {
    all.set(chunk, at);
    at += chunk.length;
  }
  return all;
}

/** The bytes of a WAV file holding `chunks` (recorded at `rate`) as mono 16 kHz 16-bit PCM. */
export function encodeWav(chunks: readonly Float32Array[], rate: number): Uint8Array<ArrayBuffer> {
  const samples = resample(joined(chunks), rate);
  const bytes = new Uint8Array(44 + samples.length * 2);
  const view = new DataView(bytes.buffer);
  const text = (at: number, value: string) => {
    for (let i = 0; i < value.length; i++) view.setUint8(at + i, value.charCodeAt(i));
  };
  text(0, 'RIFF');
  view.setUint32(4, 36 + samples.length * 2, true);
  text(8, 'WAVE');
  text(12, 'fmt ');
  view.setUint32(16, 16, true); // size of the format block
  view.setUint16(20, 1, true); // PCM
  view.setUint16(22, 1, true); // mono
  view.setUint32(24, WAV_RATE, true);
  view.setUint32(28, WAV_RATE * 2, true); // bytes per second
  view.setUint16(32, 2, true); // bytes per frame
  view.setUint16(34, 16, true); // bits per sample
  text(36, 'data');
  view.setUint32(40, samples.length * 2, true);
  for (let i = 0; i < samples.length; i++) {
    const s = Math.max(-1, Math.min(1, samples[i]));
    view.setInt16(44 + i * 2, s < 0 ? s * 0x8000 : s * 0x7fff, true);
  }
  return bytes;
}
