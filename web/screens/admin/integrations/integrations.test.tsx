import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, storeWorkspaceId } from '../../../core/api';
import { resetWorkspace } from '../../../core/boot/workspace';
import { update } from '../../../core/store';
import { jsonAnswer, testWorkspace } from '../../../core/testing/fixtures';
import { IntegrationsScreen } from './IntegrationsScreen';
import {
  groupActions,
  groupCount,
  groupHint,
  loadErrorBody,
  type IntegrationAction,
} from './model';

const action = (name: string, access: string, permitted = true): IntegrationAction => ({
  name,
  title: name,
  description: `does ${name}`,
  access,
  permitted,
});

beforeEach(() => {
  localStorage.setItem('murra.session', 'mst_test');
  storeWorkspaceId('ws1');
  update(() => ({
    ...testWorkspace('p1', { phase: 'ready', workspace: { id: 'ws1', name: 'S', role: 'owner' } }),
    lang: 'en' as const,
    botsUseHub: true,
  }));
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  resetWorkspace('signed-out');
  localStorage.clear();
  update(() => ({ lang: 'de' }));
});

describe('integration rules', () => {
  it('groups actions by level in order, leaves out other levels and counts what is allowed', () => {
    const groups = groupActions(
      [
        action('wipe', 'delete', false),
        action('list', 'read'),
        action('odd', 'root'),
        action('get', 'read'),
      ],
      '',
    );
    expect(groups.map((g) => [g.level.access, g.actions.map((a) => a.name)])).toEqual([
      ['read', ['list', 'get']],
      ['delete', ['wipe']],
    ]);
    expect(groupCount(groups[0]).en).toBe('2 allowed');
    expect(groupHint(groups[1]).en).toBe('Blocked by the permissions above.');
    expect(groupActions([action('list', 'read')], '  DOES LI ')).toHaveLength(1);
    expect(groupActions([action('list', 'read')], 'nothing')).toHaveLength(0);
  });

  it('says Orvex did not answer when the error has no text of its own', () => {
    expect(loadErrorBody(new ApiError('failed', 502)).en).toBe(
      'Orvex did not answer. Try again in a moment.',
    );
    expect(loadErrorBody(new ApiError('failed', 502, 'Busy.')).en).toBe(
      'Busy. Try again in a moment.',
    );
  });
});

describe('the integrations screen', () => {
  it('reloads quietly on focus 6 s after a load, not 3 s after', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    const start = new Date('2026-12-16T12:00:00Z').getTime();
    vi.setSystemTime(start);
    const seen: string[] = [];
    vi.spyOn(globalThis, 'fetch').mockImplementation(async (input) => {
      seen.push(new URL(String(input)).pathname);
      return jsonAnswer(
        String(input).includes('/auth/config') ? {} : { integrations: [], write: false },
      );
    });
    render(<IntegrationsScreen />);
    expect(await screen.findByText('No integration connected yet')).toBeTruthy();
    expect(screen.getByText('Your Orvex connection may only read.')).toBeTruthy();
    const loads = () => seen.filter((p) => p === '/api/integrations').length;
    expect(loads()).toBe(1);

    vi.setSystemTime(start + 3000);
    act(() => void window.dispatchEvent(new Event('focus')));
    expect(loads()).toBe(1);
    vi.setSystemTime(start + 6000);
    act(() => void window.dispatchEvent(new Event('focus')));
    await waitFor(() => expect(loads()).toBe(2));
    expect(screen.queryByLabelText('Loading integrations')).toBeNull();
  });

  it('opens a sheet whose actions above ten get a search', async () => {
    const actions = Array.from({ length: 11 }, (_, i) =>
      action(`act${i}`, i < 6 ? 'read' : 'write'),
    );
    vi.spyOn(globalThis, 'fetch').mockImplementation(async (input) => {
      const path = new URL(String(input)).pathname;
      if (path === '/api/integrations')
        return jsonAnswer({
          integrations: [{ id: 'i1', name: 'Cal', isActive: true }],
          write: true,
        });
      if (path.endsWith('/actions')) return jsonAnswer({ actions });
      if (path.endsWith('/permissions')) return jsonAnswer({ permissions: null });
      return jsonAnswer({});
    });
    render(<IntegrationsScreen />);
    fireEvent.click(await screen.findByRole('button', { name: /Cal/ }));
    const search = await screen.findByLabelText('Search actions');
    fireEvent.input(search, { target: { value: 'act10' } });
    expect(screen.getByText('act10')).toBeTruthy();
    expect(screen.queryByText('act1')).toBeNull();
    expect(screen.getByText(/Orvex sets no separate permissions/)).toBeTruthy();
  });
});
