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
