// The composer's hold on one dictation controller: inputs read afresh, the chat id as scope
// (another chat cancels whatever runs), cancelled when the composer goes away.
import { useEffect, useRef, useState } from 'preact/hooks';
import {
  DictationController,
  type DictationInputs,
  type DictationPlatform,
  type DictationSnapshot,
  type DictationWay,
} from './controller';
import { browserPlatform } from './platform';

export interface Dictation extends DictationSnapshot {
  way: DictationWay;
  toggle: () => void;
  stop: () => void;
}

export function useDictation(
  scope: string,
  inputs: DictationInputs,
  platform?: () => DictationPlatform,
): Dictation {
  const latest = useRef(inputs);
  latest.current = inputs;
  const controller = useRef<DictationController | null>(null);
  if (!controller.current) {
    controller.current = new DictationController((platform ?? browserPlatform)(), {
      lang: () => latest.current.lang(),
      canTranscribe: () => latest.current.canTranscribe(),
      readDraft: () => latest.current.readDraft(),
      writeDraft: (draft) => latest.current.writeDraft(draft),
      report: (text) => latest.current.report(text),
    });
  }
  const c = controller.current;
  const [snapshot, setSnapshot] = useState(c.snapshot);
  useEffect(() => c.subscribe(() => setSnapshot(c.snapshot)), [c]);
  useEffect(() => () => c.cancel(), [c, scope]);
  return {
    ...snapshot,
    way: c.way(),
    toggle: () => c.toggle(),
    stop: () => c.stop(),
  };
}
