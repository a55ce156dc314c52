import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { get, update, upsertBot, upsertChat } from '../store';
import { jsonAnswer, testBot, testChat, testPerson, testWorkspace } from '../testing/fixtures';
import { Sidebar } from './Sidebar';

beforeEach(() => {
  history.replaceState(null, '', '/');
  update(() =>
    testWorkspace('p_me', {
      phase: 'ready',
      people: [testPerson('p_me', 'Ada Lovelace', 'owner')],
      workspace: { id: 'w1', name: 'acme', role: 'owner' },
      workspaces: [{ id: 'w1', name: 'acme', role: 'owner' }],
    }),
  );
  upsertBot(testBot('b1', 'Max', { pinned: true }));
  upsertBot(testBot('b2', 'Mara', { pinned: true }));
  upsertBot(testBot('b3', 'Ida'));
  upsertBot(testBot('b4', 'Kai'));
  upsertBot(testBot('b5', 'Lu'));
  upsertChat(testChat('c1', 'Max', ['b1', 'p_me']));
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const direct = () => {
  const heading = screen.getByRole('heading', { name: 'Direkt' });
  return heading.closest('.mf-group') as HTMLElement;
};

describe('sidebar', () => {
  it('shows pinned tiles, the workspace counts and the bots without a direct chat as buttons', () => {
    const { container } = render(<Sidebar path="/" onSearch={() => {}} onNewGroup={() => {}} />);
    expect(container.querySelectorAll('.mf-pin')).toHaveLength(2);
    expect(screen.getByText('1 Mensch, 5 Bots')).toBeTruthy();
    expect(screen.getByText('A').className).toContain('mf-ws__initial');
    const list = within(direct());
    expect(list.getByRole('link', { name: /Max/ }).getAttribute('href')).toBe('/chat/c1');
    expect(list.getAllByRole('button').map((b) => b.textContent)).toEqual([
      expect.stringContaining('Mara'),
      expect.stringContaining('Ida'),
      expect.stringContaining('Kai'),
      expect.stringContaining('Lu'),
    ]);
    expect(screen.getByRole('button', { name: 'Menschen und Bots in einem Chat' })).toBeTruthy();
  });

  it('opens a chat on the first press of a bot button and goes to it', async () => {
    const fetch = vi
      .spyOn(globalThis, 'fetch')
      .mockResolvedValue(jsonAnswer({ chat: testChat('c-ida', 'Ida', ['b3', 'p_me']) }));
    render(<Sidebar path="/" onSearch={() => {}} onNewGroup={() => {}} />);
    const button = within(direct()).getByRole('button', { name: /Ida/ });
    fireEvent.click(button);
    expect((button as HTMLButtonElement).disabled).toBe(true);
    await waitFor(() => expect(location.pathname).toBe('/chat/c-ida'));
    expect(String(fetch.mock.calls[0][0])).toMatch(/\/api\/bots\/b3\/chat$/);
    await waitFor(() =>
      expect(within(direct()).getByRole('link', { name: /Ida/ }).getAttribute('href')).toBe(
        '/chat/c-ida',
      ),
    );
    expect(within(direct()).queryByRole('button', { name: /Ida/ })).toBeNull();
  });

  it('a failed open stays on the page and shows why', async () => {
    vi.spyOn(globalThis, 'fetch').mockResolvedValue(new Response('{}', { status: 500 }));
    render(<Sidebar path="/" onSearch={() => {}} onNewGroup={() => {}} />);
    fireEvent.click(within(direct()).getByRole('button', { name: /Lu/ }));
    await waitFor(() =>
      expect(
        (within(direct()).getByRole('button', { name: /Lu/ }) as HTMLButtonElement).disabled,
      ).toBe(false),
    );
    expect(location.pathname).toBe('/');
    expect(get().toast?.text.de).toBe('Der Chat ließ sich nicht öffnen.');
  });

  it('marks the current navigation link', () => {
    render(<Sidebar path="/bots/b1" onSearch={() => {}} onNewGroup={() => {}} />);
    expect(screen.getByRole('link', { name: 'Murra' }).getAttribute('aria-current')).toBe('page');
    expect(
      screen.getByRole('link', { name: 'Braucht dich' }).getAttribute('aria-current'),
    ).toBeNull();
  });
});

describe('sidebar with many chats', () => {
  const COUNT = 120;
  beforeEach(() => {
    const chats = Array.from({ length: COUNT }, (_, i) => ({
      ...testChat(`g${i}`, `Gruppe ${i}`, ['p_me', 'b1'], { kind: 'group' }),
      unread: 0,
    }));
    update(() => ({ chats }));
  });
  const groups = () => {
    const heading = screen.getByRole('heading', { name: 'Gruppen' });
    return within(heading.closest('.mf-group') as HTMLElement);
  };

  it('mounts the rows near the view and the last one, each telling its place in the whole list', () => {
    render(<Sidebar path="/" onSearch={() => {}} onNewGroup={() => {}} />);
    const rows = groups().getAllByRole('listitem');
    expect(rows.length).toBeLessThan(80);
    expect(rows.every((row) => row.getAttribute('aria-setsize') === String(COUNT))).toBe(true);
    expect(rows[0].getAttribute('aria-posinset')).toBe('1');
    const last = rows[rows.length - 1];
    expect(last.getAttribute('aria-posinset')).toBe(String(COUNT));
    expect(within(last).getByRole('link').getAttribute('href')).toBe(`/chat/g${COUNT - 1}`);
    expect(groups().queryByRole('link', { name: 'Gruppe 80' })).toBeNull();
  }, 20000);

  it('brings in the rows after the one the keyboard reaches, so Tab never leaves the list early', async () => {
    render(<Sidebar path="/" onSearch={() => {}} onNewGroup={() => {}} />);
    const mounted = () =>
      groups()
        .getAllByRole('listitem')
        .map((row) => Number(row.getAttribute('aria-posinset')));
    // The last row of the run before the gap: the next one down is not mounted yet.
    const middle = mounted().slice(0, -1);
    const edge = middle[middle.length - 1];
    expect(mounted()).not.toContain(edge + 1);
    groups()
      .getByRole('link', { name: `Gruppe ${edge - 1}` })
      .focus();
    await waitFor(() => expect(mounted()).toContain(edge + 5));
    // Shift+Tab from below the list lands on the real last row, which stays mounted.
    groups()
      .getByRole('link', { name: `Gruppe ${COUNT - 1}` })
      .focus();
    await waitFor(() => expect(mounted()).toContain(COUNT - 5));
  }, 20000);
});
