import { formatClock } from '../format/time';
import type { Message, ServiceMessage } from './types';

/**
 * A service message as the store holds it: `at` becomes the clock time of the timestamp as
 * received, and the timestamp itself moves to `sentAt`.
 */
export function normalizeMessage(message: ServiceMessage): Message {
  const sentAt = message.at;
  return { ...message, at: formatClock(sentAt), sentAt };
}

/**
 * The messages of an answer just parsed, which nothing else holds, put in the store's form
 * where they stand: a snapshot brings tens of thousands, and a copy of each is as many objects
 * more to make and collect before the first frame.
 */
export function normalizeFreshMessages(messages: readonly ServiceMessage[]): Message[] {
  const out = messages as unknown as { at: string; sentAt?: string }[];
  for (const message of out) {
    const sentAt = message.at;
    message.at = formatClock(sentAt);
    message.sentAt = sentAt;
  }
  return out as unknown as Message[];
}
