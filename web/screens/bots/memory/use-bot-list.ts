// Keeps a bot's memories or follow-ups loaded while a screen shows them.
import { useEffect, useRef } from 'preact/hooks';

/**
 * Loads a bot's list when a screen first shows it (again with `refresh`, even when one is
 * held) and whenever a new workspace snapshot drops the held list, as it does after a gap in
 * the events; otherwise the screen would wait for a list nobody loads.
 */
export function useBotList(
  botId: string,
  held: boolean,
  load: (botId: string) => Promise<void>,
  refresh: boolean,
): void {
  const loadedFor = useRef<string | null>(null);
  useEffect(() => {
    if (held && (loadedFor.current === botId || !refresh)) return;
    loadedFor.current = botId;
    void load(botId);
  }, [botId, held, load, refresh]);
}
