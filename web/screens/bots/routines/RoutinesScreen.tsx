// The routines screen at /routines: every routine of the workspace with its state and actions,
// the routine dialog opened by the header, the empty state or the address (?new=1, ?bot={id}).
import { useState } from 'preact/hooks';
import { linkClick, navigate } from '../../../core/frame/nav';
import type { ScreenProps } from '../../../core/registry';
import { findById, shallowEqual, useSelect } from '../../../core/store';
import type { Routine } from '../../../core/store/types';
import { useTranslate } from '../../../core/text';
import { Button, EmptyState, Page, PageHeader, Section, WindowedList } from '../../../core/ui';
import { RoutineIcon } from '../../../core/ui/icons';
import { RoutineDialog } from './RoutineDialog';
import { RoutineRow } from './RoutineRow';
import { dialogFromQuery } from './query';
import { routinesSubtitle, routineTexts as x, zoneLine } from './texts';
import './routines.css';

// Rows are three lines beside the bot, 6 px apart (see .rt-list).
const ROW_GAP = 6;
const ROW_PITCH = 90 + ROW_GAP;

export function RoutinesScreen({ query }: ScreenProps) {
  const t = useTranslate();
  const routines = useSelect((s) => s.routines);
  const { botIds, zone, loaded } = useSelect(
    (s) => ({
      botIds: s.bots.map((b) => b.id).join('\n'),
      zone: s.workspace?.timeZone ?? 'Europe/Berlin',
      loaded: s.workspace !== null && s.workspace !== undefined,
    }),
    shallowEqual,
  );
  const hasBots = botIds !== '';
  // A dialog opened from the screen itself (not from the address).
  const [own, setOwn] = useState<{ routine?: Routine } | null>(null);
  const fromQuery = dialogFromQuery(query, botIds ? botIds.split('\n') : []);
  const editing = own?.routine ? findById(routines, own.routine.id) : undefined;
  const open = own !== null || fromQuery !== null;
  const enabled = routines.filter((r) => r.enabled).length;

  const close = () => {
    setOwn(null);
    if ([...query.keys()].length > 0) navigate('/routines', { replace: true });
  };

  return (
    <Page width={960}>
      <PageHeader
        title={t(x.title)}
        subtitle={t(routinesSubtitle(enabled))}
        actions={
          hasBots ? (
            <Button variant="primary" onClick={() => setOwn({})}>
              {t(x.newRoutine)}
            </Button>
          ) : null
        }
      />
      <Section title={t(x.scheduled)}>
        {routines.length === 0 ? (
          <EmptyState
            icon={<RoutineIcon size={22} />}
            title={t(x.emptyTitle)}
            body={t(hasBots ? x.emptyWithBots : x.emptyWithoutBots)}
            action={
              hasBots ? (
                <Button variant="primary" onClick={() => setOwn({})}>
                  {t(x.createFirst)}
                </Button>
              ) : (
                <a
                  class="m-btn m-btn--primary m-btn--md"
                  href="/bots/new"
                  onClick={linkClick('/bots/new')}
                >
                  {t(x.createBot)}
                </a>
              )
            }
          />
        ) : (
          <WindowedList
            class="rt-list"
            label={t(x.scheduled)}
            count={routines.length}
            pitch={ROW_PITCH}
            gap={ROW_GAP}
            rowKey={(i) => routines[i].id}
            row={(i) => {
              const routine = routines[i];
              return <RoutineRow routine={routine} onEdit={() => setOwn({ routine })} />;
            }}
          />
        )}
        {loaded ? <p class="rt-zone">{t(zoneLine(zone))}</p> : null}
      </Section>
      <RoutineDialog
        open={open}
        routine={editing}
        presetBot={own ? undefined : (fromQuery?.presetBot ?? undefined)}
        onClose={close}
      />
    </Page>
  );
}
