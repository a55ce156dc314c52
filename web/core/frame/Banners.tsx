// The three status banners above every screen: offline, AI spend and update.
import { useEffect, useState } from 'preact/hooks';
import { useSelect } from '../store';
import { textIn, type Bilingual } from '../text';
import { Button } from '../ui';
import { CloudOffIcon, DownloadIcon, WalletIcon } from '../ui/icons';
import { linkClick } from './nav';
import { formatEuro } from '../format';
import { spendBanner, type SpendLevel } from './spend-banner';
import type { UpdateStore } from './update-store';

const texts = {
  offline: {
    de: 'Keine Verbindung zu Murra Cloud. Die App versucht es weiter.',
    en: 'No connection to Murra Cloud. The app keeps trying.',
  },
  over: {
    de: 'Das KI-Budget für diesen Monat ist aufgebraucht. Die Bots antworten erst wieder mit einem höheren Limit oder im nächsten Monat.',
    en: "This month's AI budget is used up. The bots answer again with a higher limit or next month.",
  },
  raise: { de: 'Limit anheben', en: 'Raise the limit' },
  view: { de: 'Ansehen', en: 'View' },
  hide: { de: 'Ausblenden', en: 'Hide' },
  installNow: { de: 'Jetzt installieren', en: 'Install now' },
  tryAgain: { de: 'Erneut versuchen', en: 'Try again' },
  later: { de: 'Später', en: 'Later' },
};

const SPEND_TARGET = '/settings#ai-spend';

export function OfflineBanner() {
  const offline = useSelect((s) => s.link === 'offline');
  const lang = useSelect((s) => s.lang);
  if (!offline) return null;
  return (
    <div class="mf-banner mf-banner--warn" role="status">
      <CloudOffIcon size={16} />
      <span class="mf-banner__text">{textIn(lang, texts.offline)}</span>
    </div>
  );
}

export function SpendBanner(props: { hidden: SpendLevel | null; onHide: () => void }) {
  const spend = useSelect((s) => s.spend);
  const lang = useSelect((s) => s.lang);
  const banner = spendBanner(spend, props.hidden);
  if (!banner) return null;
  const t = (text: Bilingual) => textIn(lang, text);
  if (banner.level === 'over') {
    return (
      <div class="mf-banner mf-banner--danger" role="status">
        <WalletIcon size={16} />
        <span class="mf-banner__text">{t(texts.over)}</span>
        <a class="mf-banner__link" href={SPEND_TARGET} onClick={linkClick(SPEND_TARGET)}>
          {t(texts.raise)}
        </a>
      </div>
    );
  }
  const eur = formatEuro(banner.eur, lang);
  const limit = formatEuro(banner.limitEur, lang);
  const near = {
    de: `${banner.percent} % des KI-Budgets sind verbraucht: ${eur} von ${limit}.`,
    en: `${banner.percent} % of the AI budget is used: ${eur} of ${limit}.`,
  };
  return (
    <div class="mf-banner mf-banner--warn" role="status">
      <WalletIcon size={16} />
      <span class="mf-banner__text">{t(near)}</span>
      <a class="mf-banner__link" href={SPEND_TARGET} onClick={linkClick(SPEND_TARGET)}>
        {t(texts.view)}
      </a>
      <Button size="sm" variant="ghost" onClick={props.onHide}>
        {t(texts.hide)}
      </Button>
    </div>
  );
}

function useUpdateState(updates: UpdateStore) {
  const [state, setState] = useState(updates.get());
  useEffect(() => {
    setState(updates.get());
    return updates.subscribe(() => setState(updates.get()));
  }, [updates]);
  return state;
}

export function UpdateBanner({ updates }: { updates: UpdateStore }) {
  const { offer, installing, failed } = useUpdateState(updates);
  const lang = useSelect((s) => s.lang);
  if (!offer) return null;
  const t = (text: Bilingual) => textIn(lang, text);
  const v = offer.version;
  const headline: Bilingual = installing
    ? {
        de: `Version ${v} wird installiert, die App startet gleich neu.`,
        en: `Installing version ${v}, the app restarts in a moment.`,
      }
    : failed
      ? {
          de: `Version ${v} ließ sich nicht installieren.`,
          en: `Version ${v} could not be installed.`,
        }
      : { de: `Version ${v} ist bereit.`, en: `Version ${v} is ready.` };
  return (
    <div class={`mf-banner ${failed ? 'mf-banner--danger' : 'mf-banner--ok'}`} role="status">
      {installing ? <span class="mf-spinner" aria-hidden="true" /> : <DownloadIcon size={16} />}
      <span class="mf-banner__text">
        <strong class="mf-banner__strong">{t(headline)}</strong>
        {!installing && offer.notes ? (
          <span class="mf-banner__notes" title={offer.notes}>
            {offer.notes}
          </span>
        ) : null}
      </span>
      {installing ? null : (
        <>
          <Button size="sm" variant="primary" onClick={() => void updates.install()}>
            {t(failed ? texts.tryAgain : texts.installNow)}
          </Button>
          <Button size="sm" variant="ghost" onClick={() => updates.later()}>
            {t(texts.later)}
          </Button>
        </>
      )}
    </div>
  );
}
