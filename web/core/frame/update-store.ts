// The desktop update offer: a small store of its own (outside the application
// store, so a workspace reset never drops it), the checks 15 s after the frame
// first shows and every six hours, and the install / later actions.

export interface UpdateOffer {
  version: string;
  notes: string | null;
}

export interface UpdateState {
  offer: UpdateOffer | null;
  installing: boolean;
  failed: boolean;
}

/** How the store reaches the desktop shell; injected so tests can drive it. */
export interface UpdateShell {
  isDesktop: () => boolean;
  invoke: (command: 'update_check' | 'update_install') => Promise<unknown>;
}

export const FIRST_CHECK_MS = 15_000;
export const CHECK_EVERY_MS = 21_600_000;

type Listener = () => void;

function readOffer(value: unknown): UpdateOffer | null {
  if (typeof value !== 'object' || value === null) return null;
  const record = value as Record<string, unknown>;
  if (typeof record.version !== 'string') return null;
  return { version: record.version, notes: typeof record.notes === 'string' ? record.notes : null };
}

export function createUpdateStore(shell: UpdateShell) {
  let state: UpdateState = { offer: null, installing: false, failed: false };
  const listeners = new Set<Listener>();
  let scheduled = false;

  function set(change: Partial<UpdateState>): void {
    state = { ...state, ...change };
    for (const listener of [...listeners]) listener();
  }

  async function check(): Promise<void> {
    if (state.installing) return;
    try {
      const answer = await shell.invoke('update_check');
      // An install may have started while the check was under way.
      if (!state.installing) set({ offer: readOffer(answer) });
    } catch {
      // A failed check is not worth a word; the next one comes in six hours.
    }
  }

  async function install(): Promise<void> {
    if (state.installing) return;
    set({ installing: true, failed: false });
    try {
      await shell.invoke('update_install');
      // Success restarts the program; reaching here means the shell answered without restarting.
    } catch {
      set({ installing: false, failed: true });
      void check();
    }
  }

  return {
    get: (): UpdateState => state,
    subscribe(listener: Listener): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    check,
    install,
    later(): void {
      set({ offer: null, failed: false });
    },
    /** Called whenever the frame shows; schedules the checks once per page, desktop only. */
    scheduleChecks(): void {
      if (scheduled || !shell.isDesktop()) return;
      scheduled = true;
      setTimeout(() => void check(), FIRST_CHECK_MS);
      setInterval(() => void check(), CHECK_EVERY_MS);
    },
  };
}

export type UpdateStore = ReturnType<typeof createUpdateStore>;
