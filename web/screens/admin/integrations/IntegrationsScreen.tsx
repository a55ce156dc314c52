// The integrations screen at /integrations: the services of the person's Orvex account, loaded
// on entry, on demand and quietly when the window regains focus, with the notices and the sheet.
import { useEffect, useRef, useState } from 'preact/hooks';
import { endpoints } from '../../../core/api';
import { SERVICE_BASE_URL } from '../../../core/config';
import { openExternal } from '../../../core/signin/actions';
import { withPageLanguage } from '../../../core/signin/page-language';
import { useSelect } from '../../../core/store';
import { useTranslate } from '../../../core/text';
import { Button, EmptyState, IconButton, Page, PageHeader, Section } from '../../../core/ui';
import { PlugIcon, defineIcon } from '../../../core/ui/icons';
import { setBotsUseHub } from '../settings/bots-use-hub';
import { IntegrationSheet } from './IntegrationSheet';
import { focusReloadDue, loadErrorBody, rowLine, type Integration } from './model';
import { integrationTexts as tx } from './texts';
import './integrations.css';

type ListState =
  | { state: 'loading' }
  | { state: 'ready'; integrations: Integration[]; write: boolean }
  | { state: 'error'; error: unknown };

/** The account's web address until /auth/config names one. */
export const DEFAULT_HUB_URL = `${SERVICE_BASE_URL.replace(/\/+$/, '')}/hub`;

// Square line ends, unlike the rounded ones of the other icons.
const RefreshDrawing = defineIcon(
  'refresh',
  <path d="M20 11a8 8 0 1 0-2.3 5.7M20 4v7h-7" stroke-linecap="butt" stroke-linejoin="miter" />,
  { size: 18, strokeWidth: 2 },
);

function RefreshIcon({ spinning }: { spinning: boolean }) {
  return <RefreshDrawing class={spinning ? 'intg-spin' : undefined} />;
}

export function IntegrationsScreen() {
  const t = useTranslate();
  const botsUseHub = useSelect((s) => s.botsUseHub);
  const [list, setList] = useState<ListState>({ state: 'loading' });
  const [hubUrl, setHubUrl] = useState(DEFAULT_HUB_URL);
  const [open, setOpen] = useState<Integration | null>(null);
  const lastStart = useRef(0);

  const load = async (quiet: boolean) => {
    lastStart.current = Date.now();
    if (!quiet) setList({ state: 'loading' });
    try {
      const answer = await endpoints.getIntegrations();
      setList({
        state: 'ready',
        integrations: (answer?.integrations ?? []) as unknown as Integration[],
        write: answer?.write === true,
      });
    } catch (error) {
      if (!quiet) setList({ state: 'error', error });
    }
  };

  useEffect(() => {
    void load(false);
    endpoints.authConfig().then(
      (config) => {
        if (config?.hubUrl) setHubUrl(config.hubUrl.replace(/\/+$/, ''));
      },
      () => {},
    );
    const onFocus = () => {
      if (focusReloadDue(lastStart.current, Date.now())) void load(true);
    };
    window.addEventListener('focus', onFocus);
    return () => window.removeEventListener('focus', onFocus);
  }, []);

  const connect = () =>
    void openExternal(withPageLanguage(`${hubUrl}/integrations`)).catch(() => {});
  const mayWrite = list.state !== 'ready' || list.write;

  return (
    <Page width={960}>
      <PageHeader
        title={t(tx.title)}
        subtitle={t(tx.subtitle)}
        actions={
          <>
            <IconButton
              label={t(tx.refresh)}
              disabled={list.state === 'loading'}
              onClick={() => void load(false)}
            >
              <RefreshIcon spinning={list.state === 'loading'} />
            </IconButton>
            <Button variant="primary" onClick={connect}>
              {t(tx.connect)}
            </Button>
          </>
        }
      />
      {!botsUseHub ? (
        <div class="intg-panel intg-notice">
          <p>
            <strong>{t(tx.botsNotYet)}</strong> {t(tx.botsNotYetBody)}
          </p>
          <Button variant="outline" onClick={() => void setBotsUseHub(true)}>
            {t(tx.allowBots)}
          </Button>
        </div>
      ) : null}
      {list.state === 'ready' && !list.write ? (
        <div class="intg-panel intg-notice" role="note">
          <p>
            <strong>{t(tx.readOnlyTitle)}</strong> {t(tx.readOnlyBody)}
          </p>
        </div>
      ) : null}
      <Section title={t(tx.connected)}>
        {list.state === 'loading' ? (
          <div class="intg-rows" role="status" aria-label={t(tx.loading)}>
            {[0, 1, 2].map((i) => (
              <div class="intg-placeholder" key={i} />
            ))}
          </div>
        ) : list.state === 'error' ? (
          <EmptyState
            title={t(tx.loadFailed)}
            body={t(loadErrorBody(list.error))}
            action={
              <Button variant="outline" onClick={() => void load(false)}>
                {t(tx.loadAgain)}
              </Button>
            }
          />
        ) : list.integrations.length === 0 ? (
          <EmptyState
            icon={<PlugIcon size={22} />}
            title={t(tx.emptyTitle)}
            body={t(tx.emptyBody)}
            action={
              <Button variant="primary" onClick={connect}>
                {t(tx.connect)}
              </Button>
            }
          />
        ) : (
          <ul class="intg-list">
            {list.integrations.map((integration) => (
              <li key={integration.id}>
                <button
                  type="button"
                  class={`intg-row${integration.isActive ? '' : ' intg-row--paused'}`}
                  onClick={() => setOpen(integration)}
                >
                  <span class="intg-row__name">
                    {integration.name}
                    {integration.isActive ? null : <span class="intg-badge">{t(tx.paused)}</span>}
                  </span>
                  <span class="intg-muted">{t(rowLine(integration))}</span>
                </button>
              </li>
            ))}
          </ul>
        )}
      </Section>
      <IntegrationSheet
        integration={open}
        mayWrite={mayWrite}
        onClose={() => setOpen(null)}
        onDeleted={(id) => {
          setOpen(null);
          setList((now) =>
            now.state === 'ready'
              ? { ...now, integrations: now.integrations.filter((i) => i.id !== id) }
              : now,
          );
        }}
      />
    </Page>
  );
}
