// The computers screen at /computers: the workspace's computers, what bots may do on them, the
// connect dialog and the live sheet.
import { useEffect, useState } from 'preact/hooks';
import type { ScreenProps } from '../../core/registry';
import { useSelect } from '../../core/store';
import type { Computer } from '../../core/store/types';
import { useTranslate } from '../../core/text';
import {
  Button,
  CheckIcon,
  EmptyState,
  Page,
  PageHeader,
  Section,
  Sheet,
  WindowedList,
} from '../../core/ui';
import { ComputerIcon } from '../../core/ui/icons';
import { ComputerRow } from './ComputerRow';
import { ConnectDialog } from './ConnectDialog';
import { LiveView } from './LiveView';
import { canRunHere, getLocalRunners, onLocalRunners, refreshLocalRunners } from './local-runners';
import { say, texts } from './texts';
import { useExternal } from './use-external';
import './computers.css';

// A computer is a card of two or three lines, 10 px apart (see .pc-list).
const ROW_GAP = 10;
const ROW_PITCH = 84 + ROW_GAP;

/** Which dialog is open: none, for a new computer, or a new key for the given one. */
type Request = null | { readonly computer: Computer | null };

export function ComputersScreen(_props: ScreenProps) {
  const t = useTranslate();
  const computers = useSelect((s) => s.computers);
  const bots = useSelect((s) => s.bots);
  const local = useExternal(getLocalRunners, onLocalRunners);
  const [request, setRequest] = useState<Request>(null);
  const [watching, setWatching] = useState<string | null>(null);
  const [now, setNow] = useState(() => Date.now());

  useEffect(() => {
    const tick = setInterval(() => setNow(Date.now()), 30000);
    if (!canRunHere()) return () => clearInterval(tick);
    void refreshLocalRunners();
    const onFocus = () => void refreshLocalRunners();
    window.addEventListener('focus', onFocus);
    return () => {
      clearInterval(tick);
      window.removeEventListener('focus', onFocus);
    };
  }, []);

  const online = computers.filter((c) => c.status === 'online').length;
  const watched = computers.find((c) => c.id === watching);

  return (
    <Page width={1000}>
      <PageHeader
        title={t(texts.title)}
        subtitle={t(say.subtitle(online, computers.length))}
        actions={
          <Button variant="primary" onClick={() => setRequest({ computer: null })}>
            {t(texts.connect)}
          </Button>
        }
      />
      <Section title={t(texts.yours)}>
        {computers.length === 0 ? (
          <EmptyState
            icon={<ComputerIcon size={22} />}
            title={t(texts.emptyTitle)}
            body={t(texts.emptyBody)}
            action={
              <Button variant="primary" onClick={() => setRequest({ computer: null })}>
                {t(texts.connectFirst)}
              </Button>
            }
          />
        ) : (
          <WindowedList
            class="pc-list"
            label={t(texts.yours)}
            count={computers.length}
            pitch={ROW_PITCH}
            gap={ROW_GAP}
            rowKey={(i) => computers[i].id}
            row={(i) => {
              const computer = computers[i];
              return (
                <ComputerRow
                  computer={computer}
                  bots={bots.filter((b) => b.computerId === computer.id)}
                  localState={local.get(computer.id)}
                  now={now}
                  onWatch={() => setWatching(computer.id)}
                  onNewKey={() => setRequest({ computer })}
                />
              );
            }}
          />
        )}
      </Section>
      <Section title={t(texts.mayDo)}>
        <ul class="pc-rules">
          {texts.rules.map((rule, i) => (
            <li key={i}>
              <CheckIcon size={15} />
              <span>{t(rule)}</span>
            </li>
          ))}
        </ul>
      </Section>
      <ConnectDialog
        open={request !== null}
        computer={request?.computer ?? null}
        onClose={() => setRequest(null)}
      />
      <Sheet
        open={!!watched}
        width={680}
        title={watched ? t(say.live(watched.name)) : ''}
        onClose={() => setWatching(null)}
      >
        {watched ? <LiveView computerId={watched.id} height={460} /> : null}
      </Sheet>
    </Page>
  );
}
