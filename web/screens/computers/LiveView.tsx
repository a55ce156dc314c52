// The live view of a computer: its terminal or its remote browser, for the live sheet, the
// bot screen's Computer tab and the chat details' computer pane.
import { useEffect, useState } from 'preact/hooks';
import { useSelect } from '../../core/store';
import { useTranslate } from '../../core/text';
import { Segmented } from '../../core/ui';
import { GlobeIcon, TerminalIcon } from './icons';
import { loadBrowser } from './operations';
import { RemoteBrowser } from './RemoteBrowser';
import { TerminalView } from './TerminalView';
import { texts } from './texts';
import './computers.css';

type View = 'terminal' | 'browser';

export function LiveView({ computerId, height = 300 }: { computerId: string; height?: number }) {
  const t = useTranslate();
  const hasFrame = useSelect((s) => !!s.browser.get(computerId)?.frame);
  const [picked, setPicked] = useState<View | null>(null);
  useEffect(() => {
    void loadBrowser(computerId);
  }, [computerId]);
  const view: View = picked ?? (hasFrame ? 'browser' : 'terminal');
  return (
    <div class="pc-live">
      <Segmented<View>
        size="sm"
        label={t(texts.viewOf)}
        value={view}
        onChange={setPicked}
        options={[
          {
            value: 'terminal',
            label: (
              <>
                <TerminalIcon size={14} /> {t(texts.terminal)}
              </>
            ),
          },
          {
            value: 'browser',
            label: (
              <>
                <GlobeIcon size={14} /> {t(texts.browser)}
              </>
            ),
          },
        ]}
      />
      {view === 'browser' ? (
        <RemoteBrowser computerId={computerId} />
      ) : (
        <TerminalView computerId={computerId} height={height} />
      )}
    </div>
  );
}
