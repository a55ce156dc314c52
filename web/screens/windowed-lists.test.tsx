// Every long list of the screens mounts only the rows near the view; the tests here hold what
// that must not change: the keyboard reaches every row, Tab enters at the real ends, a screen
// reader hears the whole length, and a row someone works in stays mounted.
import { cleanup, render, screen, waitFor, within } from '@testing-library/preact';
import type { VNode } from 'preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { update } from '../core/store';
import type { Bot, Call, Computer, Routine, State } from '../core/store/types';
import { testBot, testChat, testPerson, testWorkspace } from '../core/testing/fixtures';
import { mountedRows, WINDOW_MARGIN } from '../core/ui';
import { BotsScreen } from './bots/BotsScreen';
import { RoutinesScreen } from './bots/routines/RoutinesScreen';
import { ComputersScreen } from './computers/ComputersScreen';
import { CallsScreen } from './conversations/CallsScreen';
import { ChatsScreen } from './conversations/ChatsScreen';
import { TeamScreen } from './admin/team/TeamScreen';

const COUNT = 150;
const numbers = Array.from({ length: COUNT }, (_, i) => i);
const bot = (i: number): Bot => ({
  ...testBot(`b${i}`, `Bot ${i}`),
  statusText: { de: '', en: '' },
});
const props = { params: {}, query: new URLSearchParams() };

interface Case {
  readonly name: string;
  /** The list's accessible name. */
  readonly label: string;
  readonly seed: () => Partial<State>;
  readonly view: () => VNode;
  /** Text that shows in row `i` and in no other. */
  readonly text: (i: number) => string;
}

const cases: readonly Case[] = [
  {
    name: 'chats',
    label: 'Chats',
    seed: () => ({
      bots: [bot(0)],
      chats: numbers.map((i) => ({
        ...testChat(`g${i}`, `Gruppe ${i}`, ['p1', 'b0'], { kind: 'group' }),
        unread: 0,
      })),
    }),
    view: () => <ChatsScreen />,
    text: (i) => `Gruppe ${i}`,
  },
  {
    name: 'bots',
    label: 'Alle Bots',
    seed: () => ({ bots: numbers.map(bot) }),
    view: () => <BotsScreen {...props} />,
    text: (i) => `Bot ${i}`,
  },
  {
    name: 'routines',
    label: 'Geplant',
    seed: () => ({
      bots: [bot(0)],
      routines: numbers.map((i): Routine => ({
        id: `rt${i}`,
        botId: 'b0',
        chatId: 'c0',
        title: { de: `Routine ${i}`, en: `Routine ${i}` },
        prompt: '',
        kind: 'daily',
        time: '08:00',
        day: 1,
        enabled: true,
        nextRunAt: null,
        lastRunAt: null,
        lastStatus: null,
      })),
    }),
    view: () => <RoutinesScreen {...props} />,
    text: (i) => `Routine ${i}`,
  },
  {
    name: 'computers',
    label: 'Deine Rechner',
    seed: () => ({
      computers: numbers.map((i): Computer => ({
        id: `pc${i}`,
        name: `Rechner ${i}`,
        status: 'offline',
        createdBy: 'p1',
        lastSeen: null,
      })),
    }),
    view: () => <ComputersScreen {...props} />,
    text: (i) => `Rechner ${i}`,
  },
  {
    name: 'calls history',
    label: 'Verlauf',
    seed: () => ({
      bots: [bot(0)],
      calls: numbers.map((i): Call => ({
        id: `k${i}`,
        botId: 'b0',
        direction: 'out',
        state: 'done',
        counterpart: `Anruf ${i}`,
        number: '+49 30 1',
        task: { de: '', en: '' },
        seconds: 60,
        at: new Date(Date.UTC(2026, 10, 1) - i * 60_000).toISOString(),
      })),
    }),
    view: () => <CallsScreen {...props} />,
    text: (i) => `Anruf ${i}`,
  },
  {
    name: 'people',
    label: 'Menschen',
    seed: () => ({
      people: numbers.map((i) => testPerson(i === 0 ? 'p1' : `p${i + 1}`, `Mensch ${i}`)),
    }),
    view: () => <TeamScreen {...props} />,
    text: (i) => `Mensch ${i}`,
  },
];

beforeEach(() => {
  // Nothing these screens do on opening needs an answer; one that came would be ignored.
  vi.spyOn(globalThis, 'fetch').mockImplementation(() => new Promise<Response>(() => {}));
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const open = (c: Case) => {
  update(() =>
    testWorkspace('p1', {
      phase: 'ready',
      workspace: { id: 'ws1', name: 'Studio', role: 'owner', timeZone: 'Europe/Berlin' },
      people: [testPerson('p1', 'Ada Lovelace', 'owner')],
      ...c.seed(),
    }),
  );
  render(c.view());
  const list = screen.getByRole('list', { name: c.label });
  const rows = () => within(list).getAllByRole('listitem');
  const places = () => rows().map((row) => Number(row.getAttribute('aria-posinset')));
  const row = (i: number) => rows().find((r) => r.getAttribute('aria-posinset') === String(i + 1));
  return { list, rows, places, row };
};

describe.each(cases)('the $name list', (c) => {
  it('mounts the rows near the view and both ends, each telling its place in the whole list', () => {
    const { rows, places, row } = open(c);
    expect(rows().length).toBeLessThan(COUNT / 2);
    expect(rows().every((r) => r.getAttribute('aria-setsize') === String(COUNT))).toBe(true);
    expect(places()[0]).toBe(1);
    expect(places()[places().length - 1]).toBe(COUNT);
    expect(within(row(COUNT - 1)!).getAllByText(c.text(COUNT - 1)).length).toBeGreaterThan(0);
    expect(screen.queryAllByText(c.text(COUNT - 30))).toHaveLength(0);
  }, 30000);

  it('brings in the rows beyond the one the keyboard reaches, and around the last one', async () => {
    const { places, row } = open(c);
    const middle = places().slice(0, -1);
    const edge = middle[middle.length - 1];
    expect(places()).not.toContain(edge + 1);
    row(edge - 1)!
      .querySelector<HTMLElement>('a, button')!
      .focus();
    await waitFor(() => expect(places()).toContain(edge + 5));
    // Shift+Tab from below the list lands on the real last row; its neighbours follow.
    row(COUNT - 1)!
      .querySelector<HTMLElement>('a, button')!
      .focus();
    await waitFor(() => expect(places()).toContain(COUNT - 5));
  }, 30000);

  it('a jump to the last row mounts the rows there, not every row on the way', async () => {
    const { list, rows, places, row } = open(c);
    // The first row, the window around the last one, and the last row itself.
    const jumpWindow = 1 + WINDOW_MARGIN + 1;
    let most = 0;
    const observer = new MutationObserver(() => {
      most = Math.max(most, rows().length);
    });
    observer.observe(list, { childList: true });
    row(COUNT - 1)!
      .querySelector<HTMLElement>('a, button')!
      .focus();
    await waitFor(() => expect(places()).toContain(COUNT - WINDOW_MARGIN));
    observer.disconnect();
    expect(most).toBeGreaterThan(0);
    expect(most).toBeLessThanOrEqual(jumpWindow);
    expect(places()).toEqual([1, ...numbers.slice(-WINDOW_MARGIN - 1).map((i) => i + 1)]);
    expect(document.activeElement?.closest('[aria-posinset]')?.getAttribute('aria-posinset')).toBe(
      String(COUNT),
    );
  }, 30000);
});

describe('the bots table', () => {
  it('mounts the rows near the view and counts every bot for a screen reader', () => {
    open(cases[1]);
    const table = screen.getByRole('table');
    expect(table.getAttribute('aria-rowcount')).toBe(String(COUNT + 1));
    const body = within(table).getAllByRole('row').slice(1);
    expect(body.length).toBeLessThan(COUNT / 2);
    expect(body[body.length - 1].getAttribute('aria-rowindex')).toBe(String(COUNT + 1));
    expect(within(body[body.length - 1]).getByText(`Bot ${COUNT - 1}`)).toBeTruthy();
  }, 30000);
});

describe('the rows a windowed list mounts', () => {
  it.each([
    [
      'a run at the top: the last row joins it',
      100,
      { start: 0, end: 10 },
      null,
      1,
      [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 99],
    ],
    [
      'a run in the middle with both ends',
      100,
      { start: 40, end: 43 },
      null,
      1,
      [0, 40, 41, 42, 99],
    ],
    [
      'the row someone works in, far from the run',
      100,
      { start: 40, end: 42 },
      80,
      1,
      [0, 40, 41, 80, 99],
    ],
    ['a held row inside the run adds nothing', 10, { start: 2, end: 5 }, 3, 1, [0, 2, 3, 4, 9]],
    ['a held row gone from a shorter list', 10, { start: 0, end: 3 }, 12, 1, [0, 1, 2, 9]],
    [
      'grid lines of four: whole lines at the ends and around the held row',
      22,
      { start: 8, end: 12 },
      14,
      4,
      [0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 14, 15, 20, 21],
    ],
    ['an empty list', 0, { start: 0, end: 0 }, null, 1, []],
  ] as const)('%s', (_what, count, range, held, columns, rows) => {
    expect(mountedRows(count, range, held, columns)).toEqual(rows);
  });
});
