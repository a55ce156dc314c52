// The events of the service's stream that the client handles, one member per type, and
// how an event off the wire is read into one. Reading never fails: an unknown type or an
// event without the record it should carry is no event at all.
import type {
  BrowserControl,
  BrowserFrame,
  Call,
  Computer,
  Routine,
  ServiceBot,
  ServiceChat,
  ServiceMessage,
} from '../store/types';
import type { WireEvent } from './framing';

export type ServiceEvent =
  | { type: 'message.created'; message: ServiceMessage }
  | { type: 'message.updated'; message: ServiceMessage }
  /** More text of a message being written. */
  | { type: 'message.delta'; id: string; text: string }
  /** The whole text of a message that is finished. */
  | { type: 'message.done'; id: string; text: string }
  | { type: 'bot.status'; botId: string; status: string }
  | { type: 'bot.updated'; bot: ServiceBot }
  | { type: 'bot.deleted'; botId: string; chatIds: string[] }
  | { type: 'chat.created'; chat: ServiceChat }
  | { type: 'chat.updated'; chat: ServiceChat }
  | { type: 'chat.deleted'; chatId: string }
  | { type: 'call.updated'; call: Call }
  | { type: 'routine.updated'; routine: Routine }
  | { type: 'routine.deleted'; id: string }
  | { type: 'computer.updated'; computer: Computer }
  | { type: 'computer.deleted'; id: string }
  | { type: 'computer.output'; computerId: string; jobId: string; stream: string; data: string }
  | { type: 'browser.frame'; computerId: string; frame: BrowserFrame | null }
  | { type: 'browser.control'; computerId: string; control: BrowserControl | null }
  | { type: 'vault.changed' }
  | { type: 'spend.changed' }
  | { type: 'credit.changed' }
  | { type: 'memory.changed'; botId: string }
  | { type: 'followup.changed'; botId: string }
  /** The client should load the whole workspace again. */
  | { type: 'refresh' };

export type ServiceEventType = ServiceEvent['type'];

type Fields<K extends ServiceEventType> = Omit<Extract<ServiceEvent, { type: K }>, 'type'>;

const str = (value: unknown): string => (typeof value === 'string' ? value : String(value ?? ''));

/** A record the event carries, taken as the service's record type; null when there is none. */
function record<T extends object>(value: unknown): T | null {
  return typeof value === 'object' && value !== null ? (value as T) : null;
}

const none = () => ({});

// One reader per type; the mapped type makes a new member of the union need its reader.
const readers: { [K in ServiceEventType]: (wire: WireEvent) => Fields<K> | null } = {
  'message.created': (w) => carrying(record<ServiceMessage>(w.message), (message) => ({ message })),
  'message.updated': (w) => carrying(record<ServiceMessage>(w.message), (message) => ({ message })),
  'message.delta': (w) => ({ id: str(w.id), text: str(w.text) }),
  'message.done': (w) => ({ id: str(w.id), text: str(w.text) }),
  'bot.status': (w) => ({ botId: str(w.botId), status: str(w.status) }),
  'bot.updated': (w) => carrying(record<ServiceBot>(w.bot), (bot) => ({ bot })),
  'bot.deleted': (w) => ({
    botId: str(w.botId),
    chatIds: Array.isArray(w.chatIds) ? w.chatIds.map(str) : [],
  }),
  'chat.created': (w) => carrying(record<ServiceChat>(w.chat), (chat) => ({ chat })),
  'chat.updated': (w) => carrying(record<ServiceChat>(w.chat), (chat) => ({ chat })),
  'chat.deleted': (w) => ({ chatId: str(w.chatId) }),
  'call.updated': (w) => carrying(record<Call>(w.call), (call) => ({ call })),
  'routine.updated': (w) => carrying(record<Routine>(w.routine), (routine) => ({ routine })),
  'routine.deleted': (w) => ({ id: str(w.id) }),
  'computer.updated': (w) => carrying(record<Computer>(w.computer), (computer) => ({ computer })),
  'computer.deleted': (w) => ({ id: str(w.id) }),
  'computer.output': (w) => ({
    computerId: str(w.computerId),
    jobId: str(w.jobId),
    stream: str(w.stream),
    data: str(w.data),
  }),
  'browser.frame': (w) => ({
    computerId: str(w.computerId),
    frame: record<BrowserFrame>(w.frame),
  }),
  'browser.control': (w) => ({
    computerId: str(w.computerId),
    control: record<BrowserControl>(w.control),
  }),
  'vault.changed': none,
  'spend.changed': none,
  'credit.changed': none,
  'memory.changed': (w) => ({ botId: str(w.botId) }),
  'followup.changed': (w) => ({ botId: str(w.botId) }),
  refresh: none,
};

function carrying<T, F>(value: T | null, fields: (value: T) => F): F | null {
  return value === null ? null : fields(value);
}

function isKnown(type: string): type is ServiceEventType {
  return Object.hasOwn(readers, type);
}

/** The event the client handles, or null for an unknown type or a malformed event. */
export function readEvent(wire: WireEvent): ServiceEvent | null {
  const type = wire.type;
  if (!isKnown(type)) return null;
  const fields = (readers[type] as (wire: WireEvent) => object | null)(wire);
  return fields && ({ ...fields, type } as ServiceEvent);
}
