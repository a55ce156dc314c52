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
  for (const [i, m] of model.entries()) {
    expect(list.indexOf(m.id)).toBe(model.findIndex((o) => o.id === m.id));
    expect(list.at(i)).toBe(m);
  }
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
