import type { Message } from './types';

// The messages of all chats, in store order, as an immutable list. Streaming replies patch one
// message many times a second while thousands are held, so the list is cut into chunks of
// CHUNK messages: a change copies one chunk and the short array of chunks instead of the whole
// list. Every chunk but the last is full, so a message's position also names its chunk.
// An id → position index is shared between successive versions; it is only trusted by the
// version that owns it, and any other version rebuilds its own on first use.

const CHUNK = 128;

type Chunk = readonly Message[];

interface IdIndex {
  readonly positions: Map<string, number>;
  owner: MessageList;
}

// Per-chunk groupings, computed once per chunk array and reused by every version sharing it.
const chunkByChat = new WeakMap<Chunk, Map<string, Message[]>>();
const chunkByKind = new WeakMap<Chunk, Map<string, Message[]>>();

function groupChunk(
  cache: WeakMap<Chunk, Map<string, Message[]>>,
  chunk: Chunk,
  keyOf: (m: Message) => string,
): Map<string, Message[]> {
  let groups = cache.get(chunk);
  if (!groups) {
    groups = new Map();
    for (const m of chunk) {
      const key = keyOf(m);
      const group = groups.get(key);
      if (group) group.push(m);
      else groups.set(key, [m]);
    }
    cache.set(chunk, groups);
  }
  return groups;
}

// A changed chunk keeps the groupings of its old self for every key the change did not touch.
function carryGroups(from: Chunk, to: Chunk, changed: readonly Message[]): void {
  for (const [cache, keyOf] of [
    [chunkByChat, (m: Message) => m.chatId],
    [chunkByKind, (m: Message) => m.kind],
  ] as const) {
    const old = cache.get(from);
    if (!old) continue;
    const groups = new Map(old);
    for (const key of new Set(changed.map(keyOf))) {
      const group = to.filter((m) => keyOf(m) === key);
      if (group.length) groups.set(key, group);
      else groups.delete(key);
    }
    cache.set(to, groups);
  }
}

// Array.prototype.flat is slow in engines that matter here; a plain copy loop is not.
function joined(pieces: readonly (readonly Message[])[]): Message[] {
  let total = 0;
  for (const piece of pieces) total += piece.length;
  const out = new Array<Message>(total);
  let at = 0;
  for (const piece of pieces) for (let i = 0; i < piece.length; i++) out[at++] = piece[i];
  return out;
}

function isTmp(m: Message): boolean {
  return m.id.startsWith('tmp-');
}

const EMPTY: readonly Message[] = Object.freeze([]);

interface Grouping {
  readonly pieces: readonly Message[][];
  readonly result: readonly Message[];
}

function samePieces(a: readonly Message[][], b: readonly Message[][]): boolean {
  return a.length === b.length && a.every((piece, i) => piece === b[i]);
}

export class MessageList implements Iterable<Message> {
  /** The empty list. */
  static readonly empty: MessageList = new MessageList([], 0, []);

  private index: IdIndex | null = null;
  private flat: readonly Message[] | null = null;
  // Per-chat and per-kind results of this version, and those of the version it came from:
  // a result whose pieces are all unchanged is handed on, so screens showing an untouched
  // chat keep the very same array and need not render again.
  private byChat: Map<string, Grouping> | null = null;
  private byKind: Map<string, Grouping> | null = null;
  private inheritedByChat: Map<string, Grouping> | null = null;
  private inheritedByKind: Map<string, Grouping> | null = null;

  private constructor(
    private readonly chunks: readonly Chunk[],
    /** Number of messages held. */
    readonly length: number,
    /** Ids of client-only messages ("tmp-…"), in store order. */
    private readonly tmpIds: readonly string[],
  ) {}

  /** A list holding `items` in their order. */
  static from(items: Iterable<Message>): MessageList {
    const all = Array.from(items);
    if (all.length === 0) return MessageList.empty;
    const chunks: Chunk[] = [];
    for (let i = 0; i < all.length; i += CHUNK) chunks.push(all.slice(i, i + CHUNK));
    const list = new MessageList(
      chunks,
      all.length,
      all.filter(isTmp).map((m) => m.id),
    );
    list.flat = all;
    return list;
  }

  // ---- reading ---------------------------------------------------------------------------

  /** The message at `position` in store order. */
  at(position: number): Message | undefined {
    if (position < 0 || position >= this.length) return undefined;
    return this.chunks[Math.floor(position / CHUNK)][position % CHUNK];
  }

  /** Position of the message with `id`, or -1. */
  indexOf(id: string): number {
    const position = this.ownIndex().positions.get(id);
    return position === undefined ? -1 : position;
  }

  get(id: string): Message | undefined {
    const position = this.indexOf(id);
    return position < 0 ? undefined : this.at(position);
  }

  has(id: string): boolean {
    return this.indexOf(id) >= 0;
  }

  *[Symbol.iterator](): Iterator<Message> {
    for (const chunk of this.chunks) yield* chunk;
  }

  /** All messages as one array in store order (built once per version). */
  toArray(): readonly Message[] {
    if (!this.flat) this.flat = this.chunks.length === 1 ? this.chunks[0] : joined(this.chunks);
    return this.flat;
  }

  /** Serialises as the plain array (for logs and snapshots). */
  toJSON(): readonly Message[] {
    return this.toArray();
  }

  /** The messages of one chat, in store order; the same array for the same version. */
  ofChat(chatId: string): readonly Message[] {
    this.byChat ??= new Map();
    return this.grouped(this.byChat, this.inheritedByChat, chunkByChat, (m) => m.chatId, chatId);
  }

  /** The messages of one kind, in store order; the same array for the same version. */
  ofKind(kind: string): readonly Message[] {
    this.byKind ??= new Map();
    return this.grouped(this.byKind, this.inheritedByKind, chunkByKind, (m) => m.kind, kind);
  }

  find(predicate: (m: Message) => boolean): Message | undefined {
    for (const chunk of this.chunks) {
      const found = chunk.find(predicate);
      if (found) return found;
    }
    return undefined;
  }

  some(predicate: (m: Message) => boolean): boolean {
    return this.find(predicate) !== undefined;
  }

  filter(predicate: (m: Message) => boolean): Message[] {
    const out: Message[] = [];
    for (const chunk of this.chunks) for (const m of chunk) if (predicate(m)) out.push(m);
    return out;
  }

  map<T>(fn: (m: Message) => T): T[] {
    const out: T[] = [];
    for (const chunk of this.chunks) for (const m of chunk) out.push(fn(m));
    return out;
  }

  /** The first client-only message that `predicate` accepts, in store order. */
  findTmp(predicate: (m: Message) => boolean): Message | undefined {
    for (const id of this.tmpIds) {
      const m = this.get(id);
      if (m && predicate(m)) return m;
    }
    return undefined;
  }

  // ---- deriving new versions -------------------------------------------------------------

  /** A version with the message at `position` replaced by `next` (which may carry a new id). */
  replaceAt(position: number, next: Message): MessageList {
    const previous = this.at(position);
    if (!previous) return this;
    if (previous === next) return this;
    const c = Math.floor(position / CHUNK);
    const chunk = this.chunks[c].slice();
    chunk[position % CHUNK] = next;
    const chunks = this.chunks.slice();
    chunks[c] = chunk;
    carryGroups(this.chunks[c], chunk, [previous, next]);
    const sameId = previous.id === next.id;
    let tmpIds = this.tmpIds;
    if (!sameId && (isTmp(previous) || isTmp(next))) {
      tmpIds = tmpIds.filter((id) => id !== previous.id);
      if (isTmp(next)) tmpIds = this.tmpIdsInOrder(tmpIds, next.id, position);
    }
    const list = new MessageList(chunks, this.length, tmpIds);
    list.inheritFrom(this);
    const index = this.index;
    // A new id that is already held elsewhere leaves the new version to build its own index.
    if (index && index.owner === this && (sameId || !index.positions.has(next.id))) {
      if (!sameId) {
        if (index.positions.get(previous.id) === position) index.positions.delete(previous.id);
        index.positions.set(next.id, position);
      }
      index.owner = list;
      list.index = index;
    }
    return list;
  }

  /** A version with `message` appended. */
  append(message: Message): MessageList {
    const last = this.chunks.length - 1;
    let chunks: Chunk[];
    if (last >= 0 && this.chunks[last].length < CHUNK) {
      chunks = this.chunks.slice();
      chunks[last] = [...this.chunks[last], message];
      carryGroups(this.chunks[last], chunks[last], [message]);
    } else {
      chunks = [...this.chunks, [message]];
    }
    const tmpIds = isTmp(message) ? [...this.tmpIds, message.id] : this.tmpIds;
    const list = new MessageList(chunks, this.length + 1, tmpIds);
    list.inheritFrom(this);
    const index = this.index;
    if (index && index.owner === this && !index.positions.has(message.id)) {
      index.positions.set(message.id, this.length);
      index.owner = list;
      list.index = index;
    }
    return list;
  }

  /** A version with `messages` put in front (older history), in their order. */
  prepend(messages: readonly Message[]): MessageList {
    if (messages.length === 0) return this;
    return MessageList.from([...messages, ...this.toArray()]);
  }

  /** A version without the messages `predicate` accepts; the same version when none match. */
  without(predicate: (m: Message) => boolean): MessageList {
    if (!this.some(predicate)) return this;
    return MessageList.from(this.filter((m) => !predicate(m)));
  }

  // ---- internals -------------------------------------------------------------------------

  private ownIndex(): IdIndex {
    if (this.index && this.index.owner === this) return this.index;
    const positions = new Map<string, number>();
    let position = 0;
    for (const chunk of this.chunks) {
      for (const m of chunk) {
        if (!positions.has(m.id)) positions.set(m.id, position);
        position++;
      }
    }
    this.index = { positions, owner: this };
    return this.index;
  }

  private tmpIdsInOrder(ids: readonly string[], id: string, position: number): string[] {
    const out = ids.slice();
    let at = out.findIndex((other) => this.indexOf(other) > position);
    if (at < 0) at = out.length;
    out.splice(at, 0, id);
    return out;
  }

  private inheritFrom(previous: MessageList): void {
    this.inheritedByChat = previous.byChat ?? previous.inheritedByChat;
    this.inheritedByKind = previous.byKind ?? previous.inheritedByKind;
  }

  private grouped(
    memo: Map<string, Grouping>,
    inherited: Map<string, Grouping> | null,
    cache: WeakMap<Chunk, Map<string, Message[]>>,
    keyOf: (m: Message) => string,
    key: string,
  ): readonly Message[] {
    const known = memo.get(key);
    if (known) return known.result;
    const pieces: Message[][] = [];
    for (const chunk of this.chunks) {
      const group = groupChunk(cache, chunk, keyOf).get(key);
      if (group) pieces.push(group);
    }
    const before = inherited?.get(key);
    let result: readonly Message[];
    if (before && samePieces(before.pieces, pieces)) result = before.result;
    else if (pieces.length === 0) result = EMPTY;
    else result = pieces.length === 1 ? pieces[0] : joined(pieces);
    memo.set(key, { pieces, result });
    return result;
  }
}
