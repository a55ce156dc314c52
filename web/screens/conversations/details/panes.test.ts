import { describe, expect, it } from 'vitest';
import { testBot, testChat } from '../../../core/testing/fixtures';
import type { Bot, Call, Chat, Computer } from '../../../core/store/types';
import { computerCandidates, firstName, panesOf, pickedCandidate, shownPane } from './panes';

const bot = (id: string, computerId = '') =>
  ({ ...testBot(id, id, { computerId }), statusText: { de: '', en: '' } }) as Bot;
const computer = (id: string) => ({ id, name: id, status: 'online' }) as Computer;
const call = (id: string) => ({ id, chatId: 'c1' }) as Call;
const chatOf = (id: string, kind: string, members: string[]): Chat => ({
  ...testChat(id, id, members, { kind }),
  unread: 0,
});

describe('panes by chat kind', () => {
  it.each([
    [
      'a bot chat without computer or calls',
      'bot',
      [bot('b1')],
      [],
      [],
      ['bot', 'computer', 'calls'],
    ],
    ['a group whose only bot has no computer', 'group', [bot('b1')], [], [], ['members']],
    [
      'the same group after its first call',
      'group',
      [bot('b1')],
      [],
      [call('k1')],
      ['members', 'calls'],
    ],
    [
      'a group whose bot has a computer that is gone',
      'group',
      [bot('b1', 'pc_x')],
      [],
      [],
      ['members'],
    ],
    [
      'a group with a bot on a computer',
      'group',
      [bot('b1'), bot('b2', 'pc_1')],
      [computer('pc_1')],
      [call('k1')],
      ['members', 'computer', 'calls'],
    ],
    ['a direct chat between people', 'direct', [], [], [], ['members']],
  ] as const)('%s', (_what, kind, bots, computers, calls, panes) => {
    const chat = chatOf('c1', kind, []);
    expect(panesOf(chat, bots, computers, calls)).toEqual(panes);
  });

  it('shows the first pane until another is picked, and falls back when the pick goes away', () => {
    expect(shownPane(['members', 'calls'], null)).toBe('members');
    expect(shownPane(['members', 'calls'], 'calls')).toBe('calls');
    expect(shownPane(['members'], 'calls')).toBe('members');
  });
});

describe('the computer pane', () => {
  it('picks among bots with a computer id, the first until one is chosen', () => {
    const candidates = computerCandidates([bot('b1'), bot('b2', 'pc_2'), bot('b3', 'pc_3')]);
    expect(candidates.map((b) => b.id)).toEqual(['b2', 'b3']);
    expect(pickedCandidate(candidates, null)?.id).toBe('b2');
    expect(pickedCandidate(candidates, 'b3')?.id).toBe('b3');
    expect(pickedCandidate(candidates, 'b1')?.id).toBe('b2');
  });
});

it('takes the first word of a name', () => {
  expect(firstName('  Ada   Lovelace ')).toBe('Ada');
});
