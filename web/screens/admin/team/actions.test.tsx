import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { readWorkspaceId, storeWorkspaceId } from '../../../core/api';
import { resetWorkspace } from '../../../core/boot/workspace';
import { get, update } from '../../../core/store';
import { jsonAnswer, testPerson, testWorkspace } from '../../../core/testing/fixtures';
import { clearToast } from '../../../core/toast/toast';
import { changeRole, removeMember, revokeInvite } from './actions';
import { TeamScreen } from './TeamScreen';

const owner = testPerson('p1', 'Olga Owner', 'owner');
const mia = { ...testPerson('p2', 'Mia Member', 'member'), email: 'mia@example.org' };
const invite = {
  id: 'inv1',
  hint: 'MURRA-K3…',
  role: 'member' as const,
  invitedBy: 'p1',
  expiresAt: new Date(Date.now() + 30 * 3_600_000).toISOString(),
};

function seed(me: string, role: 'owner' | 'admin' | 'member') {
  update(() =>
    testWorkspace(me, {
      phase: 'ready',
      workspace: { id: 'ws1', name: 'Studio', role },
      workspaces: [{ id: 'ws1', name: 'Studio', role }],
      people: [owner, mia],
      invites: [invite],
    }),
  );
}

/** fetch answers in order; every request is recorded as "METHOD path". */
function answers(...replies: Response[]) {
  const seen: string[] = [];
  const spy = vi.spyOn(globalThis, 'fetch');
  spy.mockImplementation(async (input, init) => {
    seen.push(`${init?.method ?? 'GET'} ${new URL(String(input)).pathname}`);
    const next = replies.shift();
    if (!next) return new Promise<Response>(() => {});
    return next;
  });
  return seen;
}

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

describe('team actions', () => {
  it('a refused role change puts the role back and says why', async () => {
    seed('p1', 'owner');
    const seen = answers(jsonAnswer({ error: 'forbidden', message: 'forbidden' }, 403));
    const done = changeRole(mia, 'admin');
    expect(get().people[1].role).toBe('admin');
    await done;
    expect(seen).toEqual(['PATCH /api/members/p2']);
    expect(get().people[1].role).toBe('member');
    expect(get().toast?.text.de).toBe(
      'Die Rolle wurde nicht geändert. Das darfst du in diesem Workspace nicht.',
    );
  });

  it('a refused revoke reloads the workspace to get the invite back', async () => {
    seed('p1', 'owner');
    const seen = answers(jsonAnswer({ error: 'failed' }, 500));
    const done = revokeInvite(invite);
    expect(get().invites).toEqual([]);
    await done;
    expect(seen).toEqual(['DELETE /api/invites/inv1', 'GET /api/bootstrap']);
    expect(get().toast?.text.de).toBe('Die Einladung wurde nicht zurückgezogen.');
  });

  it('removing another person takes them off the list after the answer', async () => {
    seed('p1', 'owner');
    answers(jsonAnswer({}));
    const done = removeMember(mia);
    expect(get().people).toHaveLength(2);
    await done;
    expect(get().people.map((p) => p.id)).toEqual(['p1']);
    expect(get().toast?.text.de).toBe('Mitglied entfernt.');
  });

  it('leaving forgets the stored workspace, resets and loads the next one', async () => {
    seed('p2', 'member');
    const seen = answers(jsonAnswer({}));
    await removeMember(mia);
    expect(readWorkspaceId()).toBeNull();
    expect(get().phase).toBe('loading');
    expect(get().people).toEqual([]);
    expect(seen).toEqual(['DELETE /api/members/p2', 'GET /api/bootstrap']);
    expect(get().toast?.text.de).toBe('Du hast den Workspace verlassen.');
  });

  it('a failed removal stays and says so', async () => {
    seed('p1', 'owner');
    answers(jsonAnswer({ error: 'failed' }, 500));
    await removeMember(mia);
    expect(get().people).toHaveLength(2);
    expect(get().toast?.text.de).toBe('Das hat nicht geklappt.');
  });
});

describe('team screen', () => {
  const show = (query = '') =>
    render(<TeamScreen params={{}} query={new URLSearchParams(query)} />);

  it('shows an owner the menu for others, no leave button, and the open invites', () => {
    seed('p1', 'owner');
    show();
    expect(screen.getByText('Olga Owner (du)')).toBeTruthy();
    expect(screen.queryByRole('button', { name: /^Rolle von Olga Owner ändern/ })).toBeNull();
    expect(
      screen.getByRole('button', { name: 'Rolle von Mia Member ändern: Mitglied' }),
    ).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Workspace verlassen' })).toBeNull();
    expect(screen.getByText('Mitglied · von Olga · noch 2 Tage gültig')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Einladen' })).toBeTruthy();
  });

  it('shows a member badges only, the leave button, and no invites', () => {
    seed('p2', 'member');
    show('invite=1');
    expect(screen.queryByRole('button', { name: /Rolle von/ })).toBeNull();
    expect(screen.getByRole('button', { name: 'Workspace verlassen' })).toBeTruthy();
    expect(screen.queryByText('Offene Einladungen')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Einladen' })).toBeNull();
    // The invite sheet is for owners and admins only, even by address.
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('the join sheet sends the trimmed code in capitals and words a refusal', async () => {
    seed('p1', 'owner');
    const bodies: string[] = [];
    vi.spyOn(globalThis, 'fetch').mockImplementation(async (_input, init) => {
      bodies.push(String(init?.body));
      return jsonAnswer({ error: 'invalid_code', message: 'x' }, 400);
    });
    show('join=1');
    const field = screen.getByLabelText('Einladungscode');
    const join = screen.getByRole('button', { name: 'Beitreten' }) as HTMLButtonElement;
    expect(join.disabled).toBe(true);
    fireEvent.input(field, { target: { value: '  murra-ab12-cd34-ef56 ' } });
    expect(join.disabled).toBe(false);
    fireEvent.submit(field.closest('form') as HTMLFormElement);
    await screen.findByText('Dieser Code ist ungültig, abgelaufen oder wurde schon benutzt.');
    expect(bodies).toEqual([JSON.stringify({ code: 'MURRA-AB12-CD34-EF56' })]);
  });

  it('the invite sheet shows the code once and reads "Kopiert" only after a good write', async () => {
    seed('p1', 'owner');
    const sent: string[] = [];
    vi.spyOn(globalThis, 'fetch').mockImplementation(async (input, init) => {
      sent.push(`${init?.method ?? 'GET'} ${new URL(String(input)).pathname} ${init?.body ?? ''}`);
      return String(input).endsWith('/api/invites')
        ? jsonAnswer({ ...invite, id: 'inv2', code: 'MURRA-AAAA-BBBB-CCCC' }, 201)
        : new Promise<Response>(() => {});
    });
    const write = vi.fn().mockRejectedValueOnce(new Error('denied')).mockResolvedValue(undefined);
    Object.defineProperty(navigator, 'clipboard', {
      value: { writeText: write },
      configurable: true,
    });
    show('invite=1');
    fireEvent.click(screen.getByLabelText(/Admin/));
    fireEvent.click(screen.getByRole('button', { name: 'Code erzeugen' }));
    await screen.findByText('MURRA-AAAA-BBBB-CCCC');
    // The open invites are reloaded without waiting for it.
    expect(sent).toEqual(['POST /api/invites {"role":"admin"}', 'GET /api/bootstrap ']);
    expect(screen.queryByRole('button', { name: 'Abbrechen' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Kopieren' }));
    await waitFor(() => expect(write).toHaveBeenCalledTimes(1));
    expect(screen.getByRole('button', { name: 'Kopieren' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Kopieren' }));
    await screen.findByRole('button', { name: 'Kopiert' });
    expect(write).toHaveBeenLastCalledWith('MURRA-AAAA-BBBB-CCCC');
  });
});
