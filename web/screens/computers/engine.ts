// The container engine as the connect dialog sees it: its status, polled while the dialog
// shows "This PC", and the actions that start or fetch it.
import { useEffect, useRef, useState } from 'preact/hooks';
import { invoke } from '../../core/bridge';

export interface EngineStatus {
  readonly engine: string | null;
  readonly installed: boolean;
  readonly running: boolean;
  readonly version: string | null;
  readonly os: string;
  readonly winget: boolean;
  readonly virtualization: boolean | null;
}

export const ENGINE_POLL_MS = 3500;

/** Where the install action leads; settings, not the engines' own claims. */
export const ENGINE_PAGES = {
  dockerDesktop: 'https://www.docker.com/products/docker-desktop/',
  dockerEngine: 'https://docs.docker.com/engine/install/',
  podmanDesktop: 'https://podman-desktop.io/',
} as const;

/**
 * The latest engine status while `active`: asked at once and every 3.5 s, never two calls at a
 * time; a failed call is ignored. `onRunning` hears when the engine newly runs.
 */
export function useEngineStatus(active: boolean, onRunning: () => void): EngineStatus | null {
  const [status, setStatus] = useState<EngineStatus | null>(null);
  const told = useRef(onRunning);
  told.current = onRunning;
  useEffect(() => {
    if (!active) return;
    let asking = false;
    let gone = false;
    let wasRunning = false;
    const ask = () => {
      if (asking) return;
      asking = true;
      invoke<EngineStatus>('runner_status')
        .then((next) => {
          if (gone) return;
          if (next.running && !wasRunning) told.current();
          wasRunning = next.running;
          setStatus(next);
        })
        .catch(() => {})
        .finally(() => {
          asking = false;
        });
    };
    ask();
    const timer = setInterval(ask, ENGINE_POLL_MS);
    return () => {
      gone = true;
      clearInterval(timer);
    };
  }, [active]);
  return status;
}
