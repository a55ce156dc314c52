// A repeated bootstrap keeps every unchanged record and list as the very same value, so
// screens selecting them need not render again, and hands on what changed.
import { describe, expect, it } from 'vitest';
import { initialLastingState, initialWorkspaceState } from '../store/initial';
import type { State } from '../store/types';
import { sameData } from './share';
import { snapshotSlices, type BootstrapAnswer } from './workspace';

const message = (id: string, chatId: string, de: string) => ({
  id,
  chatId,
  author: 'b1',
  kind: 'text',
  text: { de, en: de },
  at: '2026-12-16T09:05:00Z',
});

// A fresh answer each time, as the service's JSON gives: equal data, never the same objects.
const answer = (over: Record<string, unknown> = {}) =>
  ({
    workspace: { id: 'w1', name: 'Studio', timeZone: 'Europe/Lisbon' },
    role: 'member',
    me: 'p1',
    workspaces: [{ id: 'w1', name: 'Studio', role: 'member' }],
    people: [
      { id: 'p1', name: 'Ada Lind', role: 'member', initials: 'AL' },
      { id: 'p2', name: 'Bo Berg', role: 'member', initials: 'BB' },
    ],
    bots: [{ id: 'b1', name: 'Kit', shape: 'blob', color: '#6f95ff', status: 'working' }],
    chats: [{ id: 'c1', kind: 'bot', title: { de: 'Kit', en: 'Kit' }, members: ['b1', 'p1'] }],
    messages: [message('m1', 'c1', 'Hallo'), message('m2', 'c1', 'Wie geht es?')],
    calls: [{ id: 'k1', botId: 'b1', state: 'done', transcript: [] }],
    routines: [],
    computers: [],
    invites: [],
    keys: [],
    ...over,
  }) as unknown as BootstrapAnswer;

function loaded(): State {
  const empty = { ...initialLastingState(), ...initialWorkspaceState() } as State;
  return { ...empty, ...snapshotSlices(empty, answer()) } as State;
}

describe('a repeated bootstrap', () => {
  it('keeps every slice of an unchanged snapshot as the very same value', () => {
    const held = loaded();
    const next = snapshotSlices(held, answer());
    for (const slice of [
      'workspace',
      'workspaces',
      'people',
      'bots',
      'chats',
      'calls',
      'messages',
      'keys',
    ] as const)
      expect(next[slice], slice).toBe(held[slice]);
  });

  it.each([
    [
      'a changed person',
      {
        people: [
          { id: 'p1', name: 'Ada Lind', role: 'member', initials: 'AL' },
          { id: 'p2', name: 'Bo Berg', role: 'admin', initials: 'BB' },
        ],
      },
      'people',
      [true, false],
    ],
    [
      'a person gone and one new',
      {
        people: [
          { id: 'p3', name: 'Cy Dahl', role: 'member', initials: 'CD' },
          { id: 'p1', name: 'Ada Lind', role: 'member', initials: 'AL' },
        ],
      },
      'people',
      [false, true],
    ],
    [
      'a grown message',
      { messages: [message('m1', 'c1', 'Hallo'), message('m2', 'c1', 'Wie geht es dir?')] },
      'messages',
      [true, false],
    ],
    [
      'an added message',
      {
        messages: [
          message('m1', 'c1', 'Hallo'),
          message('m2', 'c1', 'Wie geht es?'),
          message('m3', 'c1', 'Gut.'),
        ],
      },
      'messages',
      [true, true, false],
    ],
  ])('with %s hands on a new list that keeps each unchanged record', (_n, over, slice, kept) => {
    const held = loaded();
    const next = snapshotSlices(held, answer(over));
    const before = [...(held[slice as 'people'] as Iterable<{ id: string }>)];
    const after = [...(next[slice as 'people'] as Iterable<{ id: string }>)];
    expect(next[slice as 'people']).not.toBe(held[slice as 'people']);
    expect(after.map((r) => before.includes(r))).toEqual(kept);
    expect(after.map((r) => r.id)).toEqual(
      (over as Record<string, { id: string }[]>)[slice].map((r) => r.id),
    );
    // The untouched slices stay.
    expect(next.chats).toBe(held.chats);
    expect(next.bots).toBe(held.bots);
  });

  it('tells data apart by value, arrays from objects and missing keys from undefined ones', () => {
    expect(sameData({ a: [1, { b: 'x' }] }, { a: [1, { b: 'x' }] })).toBe(true);
    expect(sameData({ a: [1, { b: 'x' }] }, { a: [1, { b: 'y' }] })).toBe(false);
    expect(sameData({ a: [] }, { a: {} })).toBe(false);
    expect(sameData({ a: undefined }, { b: undefined })).toBe(false);
    expect(sameData([1, 2], [1, 2, 3])).toBe(false);
    expect(sameData(null, {})).toBe(false);
  });
});
