// Call details shared by the call card, the live-call bar and the call sheet.
import { endpoints } from '../../core/api';
import { upsertCall } from '../../core/store';

/** Whole seconds since a live call began, never below 0. */
export function elapsedSeconds(startedAt: number | undefined, now: number): number {
  if (!startedAt) return 0;
  return Math.max(0, Math.floor((now - startedAt) / 1000));
}

/**
 * The first letters of the first two capitalised words of the counterpart (any script);
 * else the last two digits in it; else "?".
 */
export function counterpartInitials(counterpart: string): string {
  const words = counterpart.split(/\s+/).filter((w) => /^\p{Lu}/u.test(w));
  if (words.length)
    return words
      .slice(0, 2)
      .map((w) => Array.from(w)[0])
      .join('');
  const digits = counterpart.replace(/[^0-9]/g, '');
  if (digits) return digits.slice(-2);
  return '?';
}

/** Loads a call with its transcript; a failure leaves the store as it is. */
export async function loadCall(callId: string): Promise<void> {
  try {
    const answer = await endpoints.getCall(callId);
    const call = answer?.call;
    if (call && typeof call.id === 'string') upsertCall(call);
  } catch {
    // the sheet keeps saying the transcript is loading until the call changes
  }
}
