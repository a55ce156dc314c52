// What each live event does to the store.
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
import type { BrowserState, Message } from '../store/types';
import { botStatusText } from '../text/labels';
import { readEvent } from './catalogue';
import type { WireEvent } from './framing';
import {
  refreshSpendIfAdmin,
  scheduleCreditReload,
  scheduleFollowupReload,
  scheduleMemoryReload,
  scheduleVaultReload,
} from './reloads';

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

function unhandled(event: never): void {
  void event;
}

/**
 * Applies one event of the service's stream; unknown types and malformed events change
 * nothing. `reload` is what a "refresh" event runs: the bootstrap of the workspace.
 */
export function applyEvent(wire: WireEvent, reload: () => void = () => {}): void {
  const event = readEvent(wire);
  if (!event) return;
  switch (event.type) {
    case 'message.created':
    case 'message.updated':
      upsertMessage(normalizeMessage(event.message));
      return;
    case 'message.delta':
      retext(event.id, (german) => german + event.text);
      return;
    case 'message.done':
      retext(event.id, () => event.text);
      return;
    case 'bot.status':
      patchBot(event.botId, { status: event.status, statusText: botStatusText(event.status) });
      return;
    case 'bot.updated':
      upsertBot(event.bot);
      return;
    case 'bot.deleted':
      removeBot(event.botId, event.chatIds);
      return;
    case 'chat.created':
    case 'chat.updated':
      upsertChat(event.chat);
      return;
    case 'chat.deleted':
      removeChat(event.chatId);
      return;
    case 'call.updated':
      upsertCall(event.call);
      return;
    case 'routine.updated':
      upsertRoutine(event.routine);
      return;
    case 'routine.deleted':
      removeRoutine(event.id);
      return;
    case 'computer.updated':
      upsertComputer(event.computer);
      return;
    case 'computer.deleted':
      removeComputer(event.id);
      return;
    case 'computer.output':
      appendTerminalLine(event.computerId, {
        jobId: event.jobId,
        stream: event.stream,
        data: event.data,
      });
      return;
    case 'browser.frame':
      setBrowser(event.computerId, { frame: event.frame });
      return;
    case 'browser.control':
      setBrowser(event.computerId, { control: event.control });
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
      scheduleMemoryReload(event.botId);
      return;
    case 'followup.changed':
      scheduleFollowupReload(event.botId);
      return;
    case 'refresh':
      reload();
      return;
    default:
      // A type of the catalogue without a case here does not compile.
      unhandled(event);
  }
}
