import type { Message } from './types';

// The messages of all chats, in store order, as an immutable list. Streaming replies patch one
// message many times a second while thousands are held, so the list is cut into chunks of
// CHUNK messages, and the chunks are held in blocks of BLOCK: a change copies one chunk, one
// block and the short array of blocks instead of the whole list, so its cost barely grows with
// what is held (20,000 messages are 5 blocks). Every chunk but the last is full, and every
// block but the last, so a message's position also names its chunk and the chunk's block.
// An id → position index is shared between successive versions; it is only trusted by the
// version that owns it, and any other version rebuilds its own on first use.

const CHUNK = 128;
const BLOCK = 32;

type Chunk = readonly Message[];
type Block = readonly Chunk[];

interface IdIndex {
  readonly positions: Map<string, number>;
  owner: MessageList;
}

// Per-chunk groupings, computed once per chunk array and reused by every version sharing it.
// A chunk made by changing another keeps the other's base groupings and holds apart only the
// groups of the keys changed since (undefined where no message of the key is left), so a reply
// streaming into a chunk does not copy the groups of every chat the chunk holds. (A Map, not a
// plain record: measured in V8, plain records as the WeakMap's values were moved to the old
// space, and a streaming reply then paid for full collections.)
class ChunkGroups extends Map<string, Message[] | undefined> {
  constructor(readonly base: ReadonlyMap<string, Message[]>) {
    super();
  }
}

type GroupCache = WeakMap<Chunk, ChunkGroups>;

const chunkByChat: GroupCache = new WeakMap();
const chunkByKind: GroupCache = new WeakMap();

// Beyond this many changed keys a chunk's groupings are written out afresh.
const CHANGED_KEYS_LIMIT = 8;

/** The messages of `chunk` whose key is `key`, in order; undefined when there are none. */
function pieceOf(
  cache: GroupCache,
  chunk: Chunk,
  keyOf: (m: Message) => string,
  key: string,
): Message[] | undefined {
  let groups = cache.get(chunk);
  if (!groups) {
    const base = new Map<string, Message[]>();
    for (const m of chunk) {
      const k = keyOf(m);
      const group = base.get(k);
      if (group) group.push(m);
      else base.set(k, [m]);
    }
    groups = new ChunkGroups(base);
    cache.set(chunk, groups);
  }
  return groups.has(key) ? groups.get(key) : groups.base.get(key);
}

const chunkGroupings = [
  [chunkByChat, (m: Message) => m.chatId],
  [chunkByKind, (m: Message) => m.kind],
] as const;

// A changed chunk keeps the groupings of its old self for every key the change did not touch.
function carryGroups(from: Chunk, to: Chunk, changed: readonly Message[]): void {
  for (const [cache, keyOf] of chunkGroupings) {
    const old = cache.get(from);
    if (!old) continue;
    let groups = new ChunkGroups(old.base);
    for (const [k, group] of old) groups.set(k, group);
    for (let i = 0; i < changed.length; i++) {
      const key = keyOf(changed[i]);
      if (changed.findIndex((m) => keyOf(m) === key) < i) continue; // grouped already
      const group = to.filter((m) => keyOf(m) === key);
      groups.set(key, group.length ? group : undefined);
    }
    if (groups.size > CHANGED_KEYS_LIMIT) {
      const base = new Map(old.base);
      for (const [k, group] of groups) {
        if (group) base.set(k, group);
        else base.delete(k);
      }
      groups = new ChunkGroups(base);
    }
    cache.set(to, groups);
  }
}

// Array.prototype.flat is slow in engines that matter here; a plain copy loop is not.
function joined(blocks: readonly Block[], total: number): Message[] {
  const out = new Array<Message>(total);
  let at = 0;
  for (const block of blocks) {
    for (const chunk of block) for (let i = 0; i < chunk.length; i++) out[at++] = chunk[i];
  }
  return out;
}

/** `blocks` with chunk number `c` set to `chunk`; `c` may be one past the last chunk. */
function withChunk(blocks: readonly Block[], c: number, chunk: Chunk): Block[] {
  const b = Math.floor(c / BLOCK);
  const out = blocks.slice();
  if (b === blocks.length) {
    out.push([chunk]);
  } else {
    const block = blocks[b].slice();
    block[c % BLOCK] = chunk;
    out[b] = block;
  }
  return out;
}

function isTmp(m: Message): boolean {
  return m.id.startsWith('tmp-');
}

const EMPTY: readonly Message[] = Object.freeze([]);

// One key's messages in a version: its piece of every chunk (by chunk position; undefined
// where the chunk holds none), where each piece starts in the result, and the result.
interface Grouping {
  readonly pieces: readonly (Message[] | undefined)[];
  readonly starts: readonly number[];
  readonly result: readonly Message[];
}

// The groupings of an earlier version, and the chunk positions changed since (null when too
// many to be worth following): a key's result is then the earlier one with those pieces
// replaced, and a streaming reply re-reads one chunk rather than walking every chunk held.
interface Lineage {
  readonly groups: Map<string, Grouping>;
  readonly changed: readonly number[] | null;
}

/** How many of `grouping`'s messages lie in the chunks before position `chunk`. */
function lengthBefore(grouping: Grouping, chunk: number): number {
  for (let c = Math.min(chunk, grouping.pieces.length) - 1; c >= 0; c--) {
    const piece = grouping.pieces[c];
    if (piece) return grouping.starts[c] + piece.length;
  }
  return 0;
}

/** Writes into `result` the `changed` pieces before chunk `upTo` that differ from `before`'s. */
function overwrite(
  result: Message[],
  before: Grouping,
  pieces: readonly (Message[] | undefined)[],
  changed: readonly number[],
  upTo: number,
): void {
  for (const c of changed) {
    const piece = pieces[c];
    if (c >= upTo || !piece || piece === before.pieces[c]) continue;
    const start = before.starts[c];
    for (let i = 0; i < piece.length; i++) result[start + i] = piece[i];
  }
}

// Beyond this many changed chunks a grouping is built afresh from the chunks.
const LINEAGE_LIMIT = 8;

function lineageAfter(
  own: Map<string, Grouping> | null,
  inherited: Lineage | null,
  chunk: number,
): Lineage | null {
  if (own) return { groups: own, changed: [chunk] };
  if (!inherited?.changed) return null;
  if (inherited.changed.includes(chunk)) return inherited;
  if (inherited.changed.length >= LINEAGE_LIMIT) return null;
  return { groups: inherited.groups, changed: [...inherited.changed, chunk] };
}

export class MessageList implements Iterable<Message> {
  /** The empty list. */
  static readonly empty: MessageList = new MessageList([], 0, 0, []);

  private index: IdIndex | null = null;
  private flat: readonly Message[] | null = null;
  // Per-chat and per-kind results of this version, and those of the version it came from:
  // a result whose pieces are all unchanged is handed on, so screens showing an untouched
  // chat keep the very same array and need not render again.
  private byChat: Map<string, Grouping> | null = null;
  private byKind: Map<string, Grouping> | null = null;
  private inheritedByChat: Lineage | null = null;
  private inheritedByKind: Lineage | null = null;

  private constructor(
    private readonly blocks: readonly Block[],
    /** Number of chunks in `blocks`. */
    private readonly chunkCount: number,
    /** Number of messages held. */
    readonly length: number,
    /** Ids of client-only messages ("tmp-…"), in store order. */
    private readonly tmpIds: readonly string[],
  ) {}

  /** A list holding `items` in their order. */
  static from(items: Iterable<Message>): MessageList {
    const all = Array.from(items);
    if (all.length === 0) return MessageList.empty;
    const blocks: Chunk[][] = [];
    let chunkCount = 0;
    for (let i = 0; i < all.length; i += CHUNK, chunkCount++) {
      if (chunkCount % BLOCK === 0) blocks.push([]);
      blocks[blocks.length - 1].push(all.slice(i, i + CHUNK));
    }
    const list = new MessageList(
      blocks,
      chunkCount,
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
    return this.chunkAt(Math.floor(position / CHUNK))[position % CHUNK];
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
    for (const block of this.blocks) for (const chunk of block) yield* chunk;
  }

  /** All messages as one array in store order (built once per version). */
  toArray(): readonly Message[] {
    if (!this.flat) {
      this.flat = this.chunkCount === 1 ? this.chunkAt(0) : joined(this.blocks, this.length);
    }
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
    for (const block of this.blocks) {
      for (const chunk of block) {
        const found = chunk.find(predicate);
        if (found) return found;
      }
    }
    return undefined;
  }

  some(predicate: (m: Message) => boolean): boolean {
    return this.find(predicate) !== undefined;
  }

  filter(predicate: (m: Message) => boolean): Message[] {
    const out: Message[] = [];
    for (const block of this.blocks) {
      for (const chunk of block) for (const m of chunk) if (predicate(m)) out.push(m);
    }
    return out;
  }

  map<T>(fn: (m: Message) => T): T[] {
    const out: T[] = [];
    for (const block of this.blocks) {
      for (const chunk of block) for (const m of chunk) out.push(fn(m));
    }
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
    const old = this.chunkAt(c);
    const chunk = old.slice();
    chunk[position % CHUNK] = next;
    carryGroups(old, chunk, [previous, next]);
    const sameId = previous.id === next.id;
    let tmpIds = this.tmpIds;
    if (!sameId && (isTmp(previous) || isTmp(next))) {
      tmpIds = tmpIds.filter((id) => id !== previous.id);
      if (isTmp(next)) tmpIds = this.tmpIdsInOrder(tmpIds, next.id, position);
    }
    const list = new MessageList(
      withChunk(this.blocks, c, chunk),
      this.chunkCount,
      this.length,
      tmpIds,
    );
    list.inheritFrom(this, c);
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
    const last = this.chunkCount - 1;
    const tail = last >= 0 ? this.chunkAt(last) : undefined;
    let c: number;
    let chunk: Chunk;
    if (tail && tail.length < CHUNK) {
      c = last;
      chunk = [...tail, message];
      carryGroups(tail, chunk, [message]);
    } else {
      c = last + 1;
      chunk = [message];
    }
    const tmpIds = isTmp(message) ? [...this.tmpIds, message.id] : this.tmpIds;
    const blocks = withChunk(this.blocks, c, chunk);
    const list = new MessageList(blocks, c + 1, this.length + 1, tmpIds);
    list.inheritFrom(this, c);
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

  private chunkAt(c: number): Chunk {
    return this.blocks[Math.floor(c / BLOCK)][c % BLOCK];
  }

  private ownIndex(): IdIndex {
    if (this.index && this.index.owner === this) return this.index;
    const positions = new Map<string, number>();
    let position = 0;
    for (const block of this.blocks) {
      for (const chunk of block) {
        for (const m of chunk) {
          if (!positions.has(m.id)) positions.set(m.id, position);
          position++;
        }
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

  private inheritFrom(previous: MessageList, chunk: number): void {
    this.inheritedByChat = lineageAfter(previous.byChat, previous.inheritedByChat, chunk);
    this.inheritedByKind = lineageAfter(previous.byKind, previous.inheritedByKind, chunk);
  }

  private grouped(
    memo: Map<string, Grouping>,
    inherited: Lineage | null,
    cache: GroupCache,
    keyOf: (m: Message) => string,
    key: string,
  ): readonly Message[] {
    const known = memo.get(key);
    if (known) return known.result;
    const before = inherited?.changed ? inherited.groups.get(key) : undefined;
    const grouping =
      before && inherited?.changed
        ? this.regrouped(before, inherited.changed, cache, keyOf, key)
        : this.groupedFrom(0, undefined, cache, keyOf, key);
    memo.set(key, grouping);
    return grouping.result;
  }

  /** `before` with the pieces of the `changed` chunks read again. */
  private regrouped(
    before: Grouping,
    changed: readonly number[],
    cache: GroupCache,
    keyOf: (m: Message) => string,
    key: string,
  ): Grouping {
    let pieces: (Message[] | undefined)[] | null = null;
    let resized = Infinity;
    for (const c of changed) {
      const piece = c < this.chunkCount ? pieceOf(cache, this.chunkAt(c), keyOf, key) : undefined;
      const old = before.pieces[c];
      if (piece === old) continue;
      pieces ??= before.pieces.slice();
      pieces[c] = piece;
      if ((piece?.length ?? 0) !== (old?.length ?? 0)) resized = Math.min(resized, c);
    }
    if (!pieces) return before;
    // A piece that grew or shrank moves all after it: those are read from the chunks again
    // (for a reply streaming at the end, the last chunk or two). Pieces before it stand
    // where they stood, so only they are copied over.
    if (resized !== Infinity) {
      const grouping = this.groupedFrom(resized, { ...before, pieces }, cache, keyOf, key);
      overwrite(grouping.result as Message[], before, grouping.pieces, changed, resized);
      return grouping;
    }
    const result = before.result.slice();
    overwrite(result, before, pieces, changed, Infinity);
    return { pieces, starts: before.starts, result };
  }

  /** The grouping of `key` read from the chunks from position `from` on, after `before`'s. */
  private groupedFrom(
    from: number,
    before: Grouping | undefined,
    cache: GroupCache,
    keyOf: (m: Message) => string,
    key: string,
  ): Grouping {
    const count = this.chunkCount;
    const pieces = new Array<Message[] | undefined>(count);
    const starts = new Array<number>(count);
    const kept = before ? lengthBefore(before, from) : 0;
    for (let c = 0; c < from; c++) {
      pieces[c] = before?.pieces[c];
      starts[c] = before?.starts[c] ?? kept;
    }
    let total = kept;
    for (let c = from; c < count; c++) {
      const piece = pieceOf(cache, this.chunkAt(c), keyOf, key);
      pieces[c] = piece;
      starts[c] = total;
      total += piece?.length ?? 0;
    }
    if (total === 0) return { pieces, starts, result: EMPTY };
    const result = new Array<Message>(total);
    const prefix = before?.result;
    for (let i = 0; i < kept; i++) result[i] = (prefix as readonly Message[])[i];
    let at = kept;
    for (let c = from; c < count; c++) {
      const piece = pieces[c];
      if (piece) for (let i = 0; i < piece.length; i++) result[at++] = piece[i];
    }
    return { pieces, starts, result };
  }
}
