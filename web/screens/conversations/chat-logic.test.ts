import { expect, it } from 'vitest';
import { decidedLine, waitingLine } from './approval-texts';
import { keyIntent } from './Composer';
import { matchingBots, mentionQuery, splitMentions, takeMention } from './mentions';
import { messageSize, scrollMove, type ListEnd } from './scrolling';
import { groupSteps, stepsSummary } from './steps';

const bots = [
  { id: 'b1', name: 'Max' },
  { id: 'b2', name: 'Mara' },
  { id: 'b3', name: 'Анна' },
  { id: 'b4', name: '小明' },
];

it('lists Max and Mara for @ma and takes the chosen one with a blank', () => {
  const query = mentionQuery('Hallo @ma');
  expect(query).toBe('ma');
  expect(matchingBots(bots, query ?? '').map((b) => b.name)).toEqual(['Max', 'Mara']);
  expect(takeMention('Hallo @ma', 'Max')).toBe('Hallo @Max ');
  expect(mentionQuery('@')).toBe('');
  expect(mentionQuery('mail@ma')).toBeNull(); // "@" must start the draft or follow a blank
  expect(mentionQuery('Hallo @ma ')).toBeNull();
});

it.each([
  ['Hi @max!', ['text:Hi ', 'chip:Max', 'text:!']],
  ['Hi @Maxi', ['text:Hi @Maxi']],
  ['@анна und @小明 bitte', ['chip:Анна', 'text: und ', 'chip:小明', 'text: bitte']],
  ['a@b @nobody', ['text:a@b @nobody']],
])('splits %j into plain pieces and chips', (text, expected) => {
  const pieces = splitMentions(text, bots).map((p) =>
    p.kind === 'mention' ? `chip:${p.bot.name}` : `text:${p.text}`,
  );
  expect(pieces).toEqual(expected);
});

it('groups sub-steps under the step before them and counts done groups', () => {
  const step = (label: string, state: string, sub = false) => ({
    label: { de: label, en: label },
    state,
    sub,
  });
  const groups = groupSteps([
    step('a', 'done', true), // a leading sub-step opens a group of its own
    step('b', 'done'),
    step('b1', 'failed', true),
    step('b2', 'done', true),
    step('c', 'running'),
    step('d', 'waiting'),
  ]);
  expect(groups.map((g) => [g.head.label.de, g.subs.length])).toEqual([
    ['a', 0],
    ['b', 2],
    ['c', 0],
    ['d', 0],
  ]);
  expect(stepsSummary(groups)).toEqual({
    de: '2 von 4 Schritten erledigt',
    en: '2 of 4 steps done',
  });
});

it.each([
  [
    'hub',
    'Grace Hopper',
    'Wartet auf Grace Hopper. Änderungen in einem Orvex-Konto gibt nur frei, wem es gehört.',
  ],
  [
    'hub',
    undefined,
    'Wartet auf die Person mit dem Konto. Änderungen in einem Orvex-Konto gibt nur frei, wem es gehört.',
  ],
  [
    'command',
    undefined,
    'Wartet auf die Person, der der Eintrag gehört. Einträge aus dem Tresor gibt nur frei, wem sie gehören.',
  ],
  ['call', 'Bo', 'Wartet auf Bo. Anrufe gibt nur frei, wem die Nummer gehört.'],
  [
    'memory',
    undefined,
    'Wartet auf die Person, um die es geht. Private Erinnerungen gibt nur frei, wem sie gehören.',
  ],
  ['write', undefined, 'Wartet auf eine Person.'],
  ['toString', 'Bo', 'Wartet auf Bo.'],
])('waiting line for %s with decider %s', (action, name, de) => {
  expect(waitingLine(action, name).de).toBe(de);
});

it('names the English fallbacks', () => {
  expect(waitingLine('call', undefined).en).toBe(
    "Waiting for the person with the number. Only the number's owner approves calls.",
  );
  expect(waitingLine('other', undefined).en).toBe('Waiting for a person.');
});

it.each([
  ['approved', 'Grace Hopper', 'Freigegeben von Grace: Anruf', 'Approved by Grace: Call'],
  ['approved', undefined, 'Freigegeben: Anruf', 'Approved: Call'],
  ['declined', 'Grace Hopper', 'Abgelehnt von Grace: Anruf', 'Declined by Grace: Call'],
  ['declined', undefined, 'Abgelaufen: Anruf', 'Expired: Call'],
  ['expired', undefined, 'Abgelaufen: Anruf', 'Expired: Call'],
])('decided line for %s by %s', (state, name, de, en) => {
  expect(decidedLine(state, name, { de: 'Anruf', en: 'Call' })).toEqual({ de, en });
});

it.each([
  // key, shift, composing, picker open → intent
  ['Enter', false, false, false, 'send'],
  ['Enter', true, false, false, 'none'],
  ['Enter', false, true, false, 'none'],
  ['Enter', false, false, true, 'picker-take'],
  ['Tab', false, false, true, 'picker-take'],
  ['Tab', false, false, false, 'none'],
  ['ArrowUp', false, false, true, 'picker-prev'],
  ['ArrowDown', false, false, false, 'none'],
] as const)('%s (shift %s, composing %s, picker %s) means %s', (key, shift, ime, open, intent) => {
  expect(keyIntent(key, shift, ime, open)).toBe(intent);
});

it('stops a running dictation on Escape, before the picker sees the key', () => {
  expect(keyIntent('Escape', false, false, true, true)).toBe('stop-dictation');
  expect(keyIntent('Escape', false, false, false, false)).toBe('none');
  expect(keyIntent('Enter', false, false, false, true)).toBe('send');
});

it('follows the end at once for another chat, smoothly near the end, not when read further up', () => {
  const end = (chatId: string, lastId: string, lastSize: number): ListEnd => ({
    chatId,
    lastId,
    lastSize,
  });
  const nearEnd = { scrollTop: 1000, scrollHeight: 1600, clientHeight: 500 }; // 100 px away
  const farUp = { scrollTop: 200, scrollHeight: 1600, clientHeight: 500 }; // 900 px away
  expect(scrollMove(null, end('c1', 'm1', 3), farUp)).toBe('instant');
  expect(scrollMove(end('c1', 'm1', 3), end('c2', 'm9', 3), farUp)).toBe('instant');
  expect(scrollMove(end('c1', 'm1', 3), end('c1', 'm1', 9), nearEnd)).toBe('smooth');
  expect(scrollMove(end('c1', 'm1', 3), end('c1', 'm2', 1), nearEnd)).toBe('smooth');
  expect(scrollMove(end('c1', 'm1', 3), end('c1', 'm2', 1), farUp)).toBe('none');
  expect(scrollMove(end('c1', 'm1', 3), end('c1', 'm1', 3), nearEnd)).toBe('none');
  const text = { kind: 'text', text: { de: 'Hallo' } };
  expect(messageSize(text)).toBe(5);
  expect(messageSize({ kind: 'steps', steps: [1, 2] })).toBe(2);
  expect(messageSize({ kind: 'call' })).toBe(1);
});
