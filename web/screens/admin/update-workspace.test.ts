import { afterEach, describe, expect, it, vi } from 'vitest';
import { get, update } from '../../core/store';
import type { OrvexAi, State } from '../../core/store/types';
import { jsonAnswer, testWorkspace } from '../../core/testing/fixtures';
import { clearToast } from '../../core/toast/toast';
import { updateWorkspace, workspaceUpdated, type WorkspaceFields } from './update-workspace';

const credit = { eur: 12, blockEur: 5, failed: '', purchases: [] };
const orvexAi: OrvexAi = { available: true, claude: [], more: false, credit };

function state(extra: Partial<State> = {}): State {
  return {
    ...get(),
    ...testWorkspace('p1', {
      workspace: {
        id: 'ws1',
        name: 'Studio',
        role: 'owner',
        timeZone: 'Europe/Berlin',
        aiLimitEur: 20,
      },
      workspaces: [
        { id: 'ws0', name: 'Home', role: 'owner' },
        { id: 'ws1', name: 'Studio', role: 'owner' },
      ],
      orvexAi,
      ...extra,
    }),
  } as State;
}

afterEach(() => {
  clearToast();
  vi.restoreAllMocks();
});

describe('what a saved workspace update changes', () => {
  it.each<[string, WorkspaceFields, (s: Partial<State>) => void]>([
    [
      'a name renames the current workspace in the list too',
      { name: 'Nord' },
      (s) => {
        expect(s.workspace?.name).toBe('Nord');
        expect(s.workspaces?.map((w) => w.name)).toEqual(['Home', 'Nord']);
      },
    ],
    [
      'a time zone is laid over the workspace, the list stays',
      { timeZone: 'Asia/Tokyo' },
      (s) => {
        expect(s.workspace?.timeZone).toBe('Asia/Tokyo');
        expect(s.workspaces).toBeUndefined();
      },
    ],
    [
      'the limits stay off the workspace; the block goes to the credit',
      { aiLimitEur: 50, aiBlockEur: 10 },
      (s) => {
        expect(s.workspace?.aiLimitEur).toBe(20);
        expect(s.workspace).not.toHaveProperty('aiBlockEur');
        expect(s.orvexAi?.credit?.blockEur).toBe(10);
      },
    ],
    [
      'the always-on model is laid over the workspace',
      { wakeModel: 'claude-haiku' },
      (s) => {
        expect(s.workspace?.wakeModel).toBe('claude-haiku');
        expect(s.orvexAi).toBeUndefined();
      },
    ],
  ])('%s', (_name, fields, check) => {
    check(workspaceUpdated(state(), fields));
  });

  it('without a credit the block changes nothing in orvexAi', () => {
    const changes = workspaceUpdated(state({ orvexAi: { ...orvexAi, credit: undefined } }), {
      aiBlockEur: 10,
    });
    expect(changes.orvexAi).toBeUndefined();
  });
});

describe('updateWorkspace', () => {
  it('sends exactly the given fields and applies them on success', async () => {
    update(() => state());
    const fetch = vi.spyOn(globalThis, 'fetch').mockResolvedValue(jsonAnswer({ workspace: {} }));
    expect(await updateWorkspace({ name: 'Nord' })).toBe(true);
    expect(fetch.mock.calls[0][1]?.body).toBe(JSON.stringify({ name: 'Nord' }));
    expect(get().workspaces[1].name).toBe('Nord');
  });

  it('reports a refusal with its toast and changes nothing', async () => {
    update(() => state());
    vi.spyOn(globalThis, 'fetch').mockResolvedValue(jsonAnswer({ error: 'failed' }, 500));
    expect(await updateWorkspace({ name: 'Nord' })).toBe(false);
    expect(get().workspace?.name).toBe('Studio');
    expect(get().toast?.text).toEqual({ de: 'Nicht gespeichert.', en: 'Not saved.' });
  });
});
