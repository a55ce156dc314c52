// What each live event does to the store.
import { loadWorkspace } from '../boot/workspace';
import {
  appendTerminalLine,
  patchBot,
  patchMessage,
  removeBot,
  removeChat,
  removeComputer,
  removeRoutine,
  upsertBot,
  upsertCall,
  upsertChat,
  upsertComputer,
  upsertMessage,
  upsertRoutine,
} from '../store/merge';
import { normalizeMessage } from '../store/normalize';
import { update } from '../store/store';
import type { BrowserState, Message, ServiceMessage } from '../store/types';
import { botStatusText } from '../text/labels';
import type { ServiceEvent } from './framing';
import {
  refreshSpendIfAdmin,
  scheduleCreditReload,
  scheduleFollowupReload,
  scheduleMemoryReload,
  scheduleVaultReload,
} from './reloads';

const str = (value: unknown): string => (typeof value === 'string' ? value : String(value ?? ''));

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null;
}

/** Hands the record an event carries to `merge`; an event without one changes nothing. */
function mergeRecord<T>(record: unknown, merge: (record: T) => void): void {
  if (isObject(record)) merge(record as unknown as T);
}

/** A text message's text, as a function of its German text so far. */
function retext(id: string, next: (german: string) => string): void {
  patchMessage(id, (m: Message) => {
    if (m.kind !== 'text') return m;
    const text = next(m.text?.de ?? '');
    return { ...m, text: { de: text, en: text } };
  });
}

function setBrowser(computerId: string, fields: Partial<BrowserState>): void {
  update((s) => {
    const current = s.browser.get(computerId);
    if (!current) return {};
    return { browser: new Map(s.browser).set(computerId, { ...current, ...fields }) };
  });
}

/** Applies one event of the service's stream; unknown types and malformed events change nothing. */
export function applyEvent(event: ServiceEvent): void {
  switch (event.type) {
    case 'message.created':
    case 'message.updated':
      mergeRecord(event.message, (m: ServiceMessage) => upsertMessage(normalizeMessage(m)));
      return;
    case 'message.delta': {
      const delta = str(event.text);
      retext(str(event.id), (german) => german + delta);
      return;
    }
    case 'message.done': {
      const full = str(event.text);
      retext(str(event.id), () => full);
      return;
    }
    case 'bot.status': {
      const status = str(event.status);
      patchBot(str(event.botId), { status, statusText: botStatusText(status) });
      return;
    }
    case 'bot.updated':
      mergeRecord(event.bot, upsertBot);
      return;
    case 'bot.deleted':
      removeBot(str(event.botId), Array.isArray(event.chatIds) ? event.chatIds.map(str) : []);
      return;
    case 'chat.created':
    case 'chat.updated':
      mergeRecord(event.chat, upsertChat);
      return;
    case 'chat.deleted':
      removeChat(str(event.chatId));
      return;
    case 'call.updated':
      mergeRecord(event.call, upsertCall);
      return;
    case 'routine.updated':
      mergeRecord(event.routine, upsertRoutine);
      return;
    case 'routine.deleted':
      removeRoutine(str(event.id));
      return;
    case 'computer.updated':
      mergeRecord(event.computer, upsertComputer);
      return;
    case 'computer.deleted':
      removeComputer(str(event.id));
      return;
    case 'computer.output':
      appendTerminalLine(str(event.computerId), {
        jobId: str(event.jobId),
        stream: str(event.stream),
        data: str(event.data),
      });
      return;
    case 'browser.frame':
      setBrowser(str(event.computerId), { frame: (event.frame ?? null) as BrowserState['frame'] });
      return;
    case 'browser.control':
      setBrowser(str(event.computerId), {
        control: (event.control ?? null) as BrowserState['control'],
      });
      return;
    case 'vault.changed':
      scheduleVaultReload();
      return;
    case 'spend.changed':
      refreshSpendIfAdmin();
      return;
    case 'credit.changed':
      scheduleCreditReload();
      return;
    case 'memory.changed':
      scheduleMemoryReload(str(event.botId));
      return;
    case 'followup.changed':
      scheduleFollowupReload(str(event.botId));
      return;
    case 'refresh':
      void loadWorkspace();
      return;
    default:
      return;
  }
}
