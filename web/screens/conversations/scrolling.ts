// When the message list follows its end, and how.

/** How far from its end the list still counts as "at the end", in pixels. */
export const NEAR_END_PX = 200;

export type ScrollMove = 'instant' | 'smooth' | 'none';

export interface ListEnd {
  readonly chatId: string;
  readonly lastId: string | null;
  readonly lastSize: number;
}

export interface Viewport {
  readonly scrollTop: number;
  readonly scrollHeight: number;
  readonly clientHeight: number;
}

/**
 * What the list does after a render: nothing unless the chat, the last message or its size
 * changed; at once for another chat; smoothly when it was within 200 px of its end before.
 * `before` is the viewport as it was before the change was laid out.
 */
export function scrollMove(previous: ListEnd | null, next: ListEnd, before: Viewport): ScrollMove {
  if (!previous || previous.chatId !== next.chatId) return 'instant';
  if (previous.lastId === next.lastId && previous.lastSize === next.lastSize) return 'none';
  const fromEnd = before.scrollHeight - before.scrollTop - before.clientHeight;
  return fromEnd <= NEAR_END_PX ? 'smooth' : 'none';
}

/** The size whose change makes the list follow: text length, step count, else 1. */
export function messageSize(message: {
  readonly kind: string;
  readonly text?: { readonly de: string };
  readonly steps?: readonly unknown[];
}): number {
  if (message.kind === 'text') return message.text?.de.length ?? 0;
  if (message.kind === 'steps') return message.steps?.length ?? 0;
  return 1;
}
