import { describe, expect, it } from 'vitest';
import { MessageList } from './message-list';
import type { Message } from './types';

function msg(id: string, chatId: string, kind: 'text' | 'note' = 'text'): Message {
  return { id, chatId, author: 'b1', at: '09:00', kind, text: { de: id, en: id } };
}

// A tiny deterministic random source so a failure can be replayed.
function random(seed: number) {
  let x = seed;
  return (n: number) => {
    x = (x * 1103515245 + 12345) % 2147483648;
    return x % n;
  };
}

function expectSame(list: MessageList, model: readonly Message[]) {
  expect(list.length).toBe(model.length);
  expect(list.toArray().map((m) => m.id)).toEqual(model.map((m) => m.id));
  expect([...list].map((m) => m.id)).toEqual(model.map((m) => m.id));
  const first = new Map<string, number>();
  for (const [i, m] of model.entries()) if (!first.has(m.id)) first.set(m.id, i);
  // One comparison each rather than one per message: thousands of single expects made the
  // long cases take seconds on a loaded machine.
  expect(model.map((m) => list.indexOf(m.id))).toEqual(model.map((m) => first.get(m.id)));
  const misplaced = model.findIndex((m, i) => list.at(i) !== m);
  expect(misplaced).toBe(-1);
  expect(list.indexOf('never')).toBe(-1);
  for (const chat of ['c0', 'c1', 'c2']) {
    expect(list.ofChat(chat)).toEqual(model.filter((m) => m.chatId === chat));
  }
  expect(list.ofKind('note')).toEqual(model.filter((m) => m.kind === 'note'));
}

describe('MessageList', () => {
  it('matches a plain array through random changes, and old versions stay intact', () => {
    const next = random(7);
    let list = MessageList.empty;
    let model: Message[] = [];
    const versions: [MessageList, Message[]][] = [];
    let counter = 0;
    for (let step = 0; step < 900; step++) {
      const op = next(10);
      const chatId = `c${next(3)}`;
      if (op < 5 || model.length === 0) {
        const m = msg(`m${counter++}`, chatId, next(4) === 0 ? 'note' : 'text');
        list = list.append(m);
        model = [...model, m];
      } else if (op < 8) {
        const i = next(model.length);
        // Sometimes the replacement carries a new id, as a confirmed optimistic message does.
        const m = next(3) === 0 ? msg(`r${counter++}`, model[i].chatId) : { ...model[i] };
        list = list.replaceAt(i, m);
        model = model.map((o, j) => (j === i ? m : o));
      } else if (op === 8) {
        const older = [msg(`o${counter++}`, chatId), msg(`o${counter++}`, chatId)];
        list = list.prepend(older);
        model = [...older, ...model];
      } else {
        list = list.without((m) => m.chatId === chatId && next(2) === 0);
        model = list.toArray().slice();
      }
      if (step % 60 === 0) versions.push([list, model]);
      if (step % 97 === 0) expectSame(list, model);
    }
    expectSame(list, model);
    // Versions that handed their index on still answer correctly (they rebuild their own).
    for (const [old, oldModel] of versions) expectSame(old, oldModel);
  });

  it('keeps per-chat and per-kind reads right when versions between reads went unread', () => {
    // Reads follow some changes and skip others, so a version's groupings come from one read
    // a few changes back, or from none, across chunk borders.
    const next = random(11);
    let list = MessageList.from(
      Array.from({ length: 300 }, (_, i) => msg(`s${i}`, `c${i % 3}`, i % 5 ? 'text' : 'note')),
    );
    let model = list.toArray().slice();
    for (let step = 0; step < 1200; step++) {
      const op = next(10);
      if (op < 4) {
        const m = msg(`n${step}`, `c${next(3)}`, next(4) === 0 ? 'note' : 'text');
        list = list.append(m);
        model = [...model, m];
      } else {
        // Mostly near the end, as a streaming reply; sometimes anywhere, to another chat.
        const i = next(3) ? model.length - 1 - next(4) : next(model.length);
        const m = next(4) === 0 ? msg(`r${step}`, `c${next(3)}`, 'note') : { ...model[i] };
        list = list.replaceAt(i, m);
        model = model.map((o, j) => (j === i ? m : o));
      }
      if (next(3) === 0) {
        const chat = `c${next(3)}`;
        expect(list.ofChat(chat)).toEqual(model.filter((m) => m.chatId === chat));
        expect(list.ofKind('note')).toEqual(model.filter((m) => m.kind === 'note'));
      }
    }
    expectSame(list, model);
  });

  it('stays right where changes meet the borders of its blocks of chunks', () => {
    // Chunks of 128 messages are held in blocks of 32 (4,096 messages): a change at, before
    // and after a border must land in the right chunk of the right block, and versions
    // sharing the other blocks must not see it.
    const BORDER = 4096;
    const start = Array.from({ length: BORDER - 2 }, (_, i) => msg(`s${i}`, `c${i % 3}`));
    let list = MessageList.from(start);
    let model = start.slice();
    list.ofChat('c0');
    list.ofKind('note');
    const versions: [MessageList, Message[]][] = [[list, model]];
    const append = () => {
      const m = msg(`a${model.length}`, `c${model.length % 3}`, 'note');
      list = list.append(m);
      model = [...model, m];
    };
    const patch = (at: number) => {
      const m = msg(`p${at}-${model.length}`, model[at].chatId === 'c0' ? 'c1' : 'c0', 'note');
      list = list.replaceAt(at, m);
      model = model.map((o, j) => (j === at ? m : o));
    };
    // Append across the border, then patch on each side of it and at the far ends.
    for (let i = 0; i < 5; i++) append();
    for (const at of [BORDER - 1, BORDER, BORDER + 1, 0, BORDER - 128, 127, 128]) {
      patch(at);
      versions.push([list, model]);
      expect(list.ofChat('c0')).toEqual(model.filter((m) => m.chatId === 'c0'));
      expect(list.ofKind('note')).toEqual(model.filter((m) => m.kind === 'note'));
    }
    expectSame(list, model);
    // Older history in front moves every message across the borders.
    const older = Array.from({ length: 130 }, (_, i) => msg(`o${i}`, 'c2'));
    list = list.prepend(older);
    model = [...older, ...model];
    expectSame(list, model);
    list = list.without((m) => m.chatId === 'c1');
    model = model.filter((m) => m.chatId !== 'c1');
    expectSame(list, model);
    for (const [old, oldModel] of versions) expectSame(old, oldModel);
  });

  it('keeps per-chat reads right while the messages of one chunk move between many chats', () => {
    // One chunk sees changes to the groups of many chats in a row, and most chats are emptied
    // on the way; every chat's read must follow, whether it was read just before or not.
    const chats = Array.from({ length: 12 }, (_, i) => `c${i}`);
    let model = Array.from({ length: 36 }, (_, i) => msg(`m${i}`, chats[i % 12]));
    let list = MessageList.from(model);
    const expectChat = (chat: string) =>
      expect(list.ofChat(chat)).toEqual(model.filter((o) => o.chatId === chat));
    expectChat('c0');
    for (const [at, m] of model.entries()) {
      if (m.chatId === 'c0' || m.chatId === 'c1') continue;
      const moved = { ...m, chatId: at % 2 ? 'c1' : 'c0' };
      list = list.replaceAt(at, moved);
      model = model.map((o, j) => (j === at ? moved : o));
      expectChat(at % 3 ? m.chatId : moved.chatId);
    }
    for (const chat of chats) expectChat(chat);
  });

  it('finds client-only messages in store order, also after one was confirmed', () => {
    let list = MessageList.from([msg('m1', 'c1')]);
    list = list.append(msg('tmp-1', 'c1')).append(msg('tmp-2', 'c1')).append(msg('tmp-3', 'c2'));
    list = list.replaceAt(list.indexOf('tmp-1'), msg('m2', 'c1'));
    expect(list.findTmp((m) => m.chatId === 'c1')?.id).toBe('tmp-2');
    expect(list.findTmp((m) => m.chatId === 'c2')?.id).toBe('tmp-3');
    list = list.replaceAt(list.indexOf('m2'), msg('tmp-9', 'c1'));
    expect(list.findTmp((m) => m.chatId === 'c1')?.id).toBe('tmp-9');
  });

  it('hands the array of an untouched chat on to the next version', () => {
    const many = Array.from({ length: 400 }, (_, i) => msg(`m${i}`, i % 2 ? 'c1' : 'c2'));
    const before = MessageList.from(many);
    const c1 = before.ofChat('c1');
    const patched = before.replaceAt(398, { ...many[398], at: '10:00' }); // a c2 message
    expect(patched.ofChat('c1')).toBe(c1);
    expect(patched.ofChat('c2')).not.toBe(before.ofChat('c2'));
    const appended = patched.append(msg('new', 'c2'));
    expect(appended.ofChat('c1')).toBe(c1);
    expect(appended.append(msg('new2', 'c1')).ofChat('c1')).toHaveLength(201);
  });

  it('gives the same per-chat array for the same version', () => {
    const list = MessageList.from([msg('a', 'c1'), msg('b', 'c2')]);
    expect(list.ofChat('c1')).toBe(list.ofChat('c1'));
    expect(list.ofChat('none')).toEqual([]);
    expect(JSON.parse(JSON.stringify({ list })).list.map((m: Message) => m.id)).toEqual(['a', 'b']);
  });
});
