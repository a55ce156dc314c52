// A scripted shell bridge for unit tests: every command waits until the test answers it, and
// shell events reach the page's listeners. Never part of the app.
import type { BridgeEvent } from '../../core/bridge';

export interface PendingCall {
  readonly cmd: string;
  readonly args: Record<string, unknown>;
  resolve(value: unknown): void;
  reject(error: unknown): void;
}

export interface ScriptedBridge {
  readonly calls: PendingCall[];
  /** Answers without waiting, by command; others stay pending in `calls`. */
  readonly answers: Map<string, (args: Record<string, unknown>) => unknown>;
  emit(event: string, payload: unknown): void;
  listening(event: string): number;
  /** The next call of `cmd` not yet answered. */
  next(cmd: string): Promise<PendingCall>;
  remove(): void;
}

type Handler = (event: BridgeEvent<unknown>) => void;

export function installBridge(): ScriptedBridge {
  const calls: PendingCall[] = [];
  const answered = new Set<PendingCall>();
  const answers = new Map<string, (args: Record<string, unknown>) => unknown>();
  const handlers = new Map<string, Set<Handler>>();
  const waiting: Array<() => void> = [];
  const bridge = {
    invoke(cmd: string, args: Record<string, unknown> = {}) {
      const answer = answers.get(cmd);
      if (answer) {
        try {
          return Promise.resolve(answer(args));
        } catch (error) {
          return Promise.reject(error);
        }
      }
      return new Promise((resolve, reject) => {
        const call: PendingCall = {
          cmd,
          args,
          resolve: (v) => (answered.add(call), resolve(v)),
          reject: (e) => (answered.add(call), reject(e)),
        };
        calls.push(call);
        waiting.splice(0).forEach((w) => w());
      });
    },
    listen(event: string, handler: Handler) {
      const set = handlers.get(event) ?? new Set<Handler>();
      set.add(handler);
      handlers.set(event, set);
      return Promise.resolve(() => set.delete(handler));
    },
    openUrl: () => Promise.resolve(null),
  };
  Object.defineProperty(window, '__MURRA__', { value: bridge, configurable: true });
  let id = 0;
  return {
    calls,
    answers,
    emit(event, payload) {
      for (const h of [...(handlers.get(event) ?? [])]) h({ event, id: ++id, payload });
    },
    listening: (event) => handlers.get(event)?.size ?? 0,
    next(cmd) {
      return new Promise((resolve) => {
        const look = () => {
          const found = calls.find((c) => c.cmd === cmd && !answered.has(c));
          if (found) resolve(found);
          else waiting.push(look);
        };
        look();
      });
    },
    remove() {
      delete (window as { __MURRA__?: unknown }).__MURRA__;
    },
  };
}
