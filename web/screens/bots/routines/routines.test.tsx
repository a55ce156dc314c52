import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { storeWorkspaceId } from '../../../core/api';
import { resetWorkspace } from '../../../core/boot/workspace';
import { get, update } from '../../../core/store';
import type { Bot, Routine } from '../../../core/store/types';
import { jsonAnswer, testBot, testWorkspace } from '../../../core/testing/fixtures';
import { clearToast } from '../../../core/toast/toast';
import { RoutineDialog } from './RoutineDialog';
import { RoutineLine } from './RoutineLine';
import { RoutinesScreen } from './RoutinesScreen';

const nova: Bot = { ...testBot('b1', 'Nova'), statusText: { de: '', en: '' } };

function routine(extra: Partial<Routine> = {}): Routine {
  return {
    id: 'rt1',
    botId: 'b1',
    chatId: 'c1',
    title: { de: 'Briefing', en: 'Briefing' },
    prompt: 'Fass zusammen.',
    kind: 'daily',
    time: '08:00',
    day: 1,
    enabled: true,
    nextRunAt: new Date(Date.now() + 3_600_000).toISOString(),
    lastRunAt: null,
    lastStatus: null,
    ...extra,
  };
}

function seed(routines: Routine[], bots: Bot[] = [nova]) {
  update(() =>
    testWorkspace('p1', {
      phase: 'ready',
      workspace: { id: 'ws1', name: 'Studio', role: 'owner', timeZone: 'Europe/Berlin' },
      bots,
      routines,
    }),
  );
}

/** fetch answers in order; every request is recorded as "METHOD path body". */
function answers(...replies: Response[]) {
  const seen: string[] = [];
  vi.spyOn(globalThis, 'fetch').mockImplementation(async (input, init) => {
    seen.push(
      `${init?.method ?? 'GET'} ${new URL(String(input)).pathname} ${String(init?.body ?? '')}`,
    );
    const next = replies.shift();
    if (!next) return new Promise<Response>(() => {});
    return next;
  });
  return seen;
}

const query = (text: string) => new URLSearchParams(text);

beforeEach(() => {
  localStorage.setItem('murra.session', 'mst_test');
  storeWorkspaceId('ws1');
});
afterEach(() => {
  cleanup();
  clearToast();
  vi.restoreAllMocks();
  resetWorkspace('signed-out');
  localStorage.clear();
});

describe('routine dialog', () => {
  it('names both blank fields after a submit and sends nothing', async () => {
    seed([]);
    const seen = answers();
    render(<RoutineDialog open onClose={() => {}} />);
    fireEvent.click(screen.getByRole('button', { name: 'Routine anlegen' }));
    await screen.findByText('Gib der Routine einen kurzen Namen.');
    expect(screen.getByText('Beschreib kurz, was passieren soll.')).toBeTruthy();
    expect(screen.getByLabelText('Name').getAttribute('aria-invalid')).toBe('true');
    expect(seen).toEqual([]);
  });

  it('offers nine minutes for hourly and sends the time as 00 and the minutes', async () => {
    seed([]);
    update(() => ({
      chats: [
        {
          id: 'c1',
          kind: 'bot',
          title: { de: 'Nova', en: 'Nova' },
          members: ['b1', 'p1'],
          unread: 0,
        },
      ],
    }));
    const seen = answers(jsonAnswer({ routine: routine({ kind: 'hourly', time: '00:45' }) }, 201));
    render(<RoutineDialog open onClose={() => {}} />);
    fireEvent.click(screen.getByRole('radio', { name: 'Stündlich' }));
    const minute = screen.getByLabelText('Minute') as HTMLSelectElement;
    const offered = [...minute.options].filter((o) => !o.disabled).map((o) => o.textContent);
    expect(offered).toEqual(
      ['00', '05', '10', '15', '20', '30', '40', '45', '50'].map((m) => `zur Minute ${m}`),
    );
    fireEvent.change(minute, { target: { value: '45' } });
    expect(screen.getByText('Stündlich zur Minute 45, Europe/Berlin')).toBeTruthy();
    fireEvent.input(screen.getByLabelText('Name'), { target: { value: ' Puls ' } });
    fireEvent.input(screen.getByLabelText('Was der Bot tun soll'), {
      target: { value: 'Schau nach.' },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Routine anlegen' }));
    await waitFor(() => expect(seen).toHaveLength(1));
    expect(seen[0].startsWith('POST /api/routines ')).toBe(true);
    expect(JSON.parse(seen[0].slice('POST /api/routines '.length))).toEqual({
      botId: 'b1',
      chatId: 'c1',
      title: 'Puls',
      prompt: 'Schau nach.',
      kind: 'hourly',
      time: '00:45',
      day: 1,
    });
  });

  it('lists the weekdays from Monday to Sunday', () => {
    seed([]);
    render(<RoutineDialog open onClose={() => {}} />);
    fireEvent.click(screen.getByRole('radio', { name: 'Wöchentlich' }));
    const days = [...(screen.getByLabelText('Wochentag') as HTMLSelectElement).options];
    expect(days.map((o) => o.textContent)).toEqual([
      'Montag',
      'Dienstag',
      'Mittwoch',
      'Donnerstag',
      'Freitag',
      'Samstag',
      'Sonntag',
    ]);
  });
});

describe('routines screen', () => {
  it('opens the dialog from ?bot= only for a known bot, or with new=1', () => {
    seed([routine()]);
    const rows: [string, boolean][] = [
      ['bot=b_unknown', false],
      ['bot=b_unknown&new=1', true],
      ['bot=b1', true],
      ['new=1', true],
      ['', false],
    ];
    for (const [text, opens] of rows) {
      render(<RoutinesScreen params={{}} query={query(text)} />);
      expect([text, screen.queryByRole('heading', { name: 'Neue Routine' }) !== null]).toEqual([
        text,
        opens,
      ]);
      cleanup();
    }
  });

  it('without bots has no new-routine button and links to a new bot', () => {
    seed([], []);
    render(<RoutinesScreen params={{}} query={query('new=1')} />);
    expect(screen.queryByRole('button', { name: 'Neue Routine' })).toBeNull();
    expect(screen.getByRole('link', { name: 'Bot anlegen' }).getAttribute('href')).toBe(
      '/bots/new',
    );
    expect(screen.getByText('Noch keine Routinen')).toBeTruthy();
  });

  it('flips the switch at once and back with a toast when the service refuses', async () => {
    seed([routine()]);
    const seen = answers(jsonAnswer({ error: 'unexpected' }, 500));
    render(<RoutinesScreen params={{}} query={query('')} />);
    const toggle = screen.getByRole('switch', { name: 'Briefing aktiv' });
    fireEvent.click(toggle);
    expect(get().routines[0].enabled).toBe(false);
    expect(toggle.getAttribute('aria-checked')).toBe('false');
    await waitFor(() => expect(get().routines[0].enabled).toBe(true));
    expect(get().toast?.text.de).toBe('Nicht gespeichert.');
    expect(seen[0]).toBe('PATCH /api/routines/rt1 {"enabled":false}');
  });

  it('disables Run now in the row while running, not in the menu', async () => {
    seed([routine({ lastStatus: 'running', lastRunAt: new Date().toISOString() })]);
    const seen = answers(jsonAnswer({}));
    render(<RoutinesScreen params={{}} query={query('')} />);
    const row = screen.getByText('Briefing').closest<HTMLElement>('[role="listitem"]')!;
    const button = within(row).getByRole('button', { name: 'Jetzt ausführen' });
    expect((button as HTMLButtonElement).disabled).toBe(true);
    expect(within(row).getByText('läuft gerade')).toBeTruthy();
    fireEvent.click(within(row).getByRole('button', { name: 'Mehr' }));
    const item = await screen.findByRole('menuitem', { name: 'Jetzt ausführen' });
    expect((item as HTMLButtonElement).disabled).toBe(false);
    fireEvent.click(item);
    await waitFor(() => expect(get().toast?.text.de).toBe('„Briefing“ läuft.'));
    expect(seen).toEqual(['POST /api/routines/rt1/run ']);
  });
});

describe('routine line of the chat details', () => {
  it.each([
    ['waits for its run', 'running', true],
    ['runs now', null, false],
  ] as const)('%s: Run now disabled is %s', (_what, lastStatus, disabled) => {
    seed([routine({ lastStatus })]);
    render(<RoutineLine routine={get().routines[0]} />);
    const button = screen.getByRole('button', { name: 'Jetzt ausführen' }) as HTMLButtonElement;
    expect(button.disabled).toBe(disabled);
    expect(screen.getByText('Täglich um 08:00')).toBeTruthy();
  });

  it('pauses through its switch named by the title', async () => {
    seed([routine()]);
    const seen = answers(jsonAnswer({}));
    render(<RoutineLine routine={get().routines[0]} />);
    fireEvent.click(screen.getByRole('switch', { name: 'Briefing an' }));
    await waitFor(() => expect(seen).toEqual(['PATCH /api/routines/rt1 {"enabled":false}']));
  });
});
