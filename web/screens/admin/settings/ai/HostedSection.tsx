// "KI über Orvex": hosted models paid from the owner's Orvex balance. Shown only while the
// hosted record says they are available (this cloud never offers them).
import { useState } from 'preact/hooks';
import { Button, Segmented } from '../../../../core/ui';
import { useSelect } from '../../../../core/store/use-select';
import { textIn, type Lang } from '../../../../core/text/bilingual';
import type { OrvexAi, Person } from '../../../../core/store/types';
import { formatEuro } from '../../../../core/format';
import { updateWorkspace } from '../../update-workspace';
import { showToast } from '../../../../core/toast/toast';
import { openOrvexBilling } from './actions';
import { AiPart } from './AiPart';
import { euroText, shortDate, wholeEuro } from './numbers';
import { aiTexts } from './texts';

const BLOCKS = ['2', '5', '10'] as const;
const MAX_PURCHASES = 8;

function shortName(person: Person | undefined): string {
  return person?.name.split(/\s+/)[0] ?? '';
}

export function HostedSection() {
  const lang = useSelect((s) => s.lang);
  const orvexAi = useSelect((s) => s.orvexAi);
  const workspace = useSelect((s) => s.workspace);
  const me = useSelect((s) => s.me);
  const people = useSelect((s) => s.people);
  const [changing, setChanging] = useState(false);
  if (!orvexAi?.available) return null;
  const t = (text: Parameters<typeof textIn>[1]) => textIn(lang, text);
  const isOwner = workspace?.role === 'owner' || (!!workspace?.ownerId && workspace.ownerId === me);
  const owner = people.find((p) => p.id === workspace?.ownerId);
  const payer = isOwner ? aiTexts.payerOwner : aiTexts.payerOther(shortName(owner));
  const chooseBlock = async (value: string) => {
    const blockEur = Number(value);
    if (changing || blockEur === orvexAi.credit?.blockEur) return;
    setChanging(true);
    const ok = await updateWorkspace({ aiBlockEur: blockEur });
    setChanging(false);
    if (ok) showToast(aiTexts.blockSaved(euroText(blockEur)));
  };
  return (
    <AiPart id="orvex-ai" title={t(aiTexts.hostedTitle)}>
      <p class="ai-text">{t(aiTexts.hostedText(payer))}</p>
      {orvexAi.credit ? (
        <Credit credit={orvexAi.credit} lang={lang} isOwner={isOwner} onBlock={chooseBlock} />
      ) : null}
    </AiPart>
  );
}

function Credit(props: {
  credit: NonNullable<OrvexAi['credit']>;
  lang: Lang;
  isOwner: boolean;
  onBlock: (value: string) => void;
}) {
  const { credit, lang, isOwner, onBlock } = props;
  const t = (text: Parameters<typeof textIn>[1]) => textIn(lang, text);
  const reason = aiTexts.failedReasons[credit.failed] ?? aiTexts.failedReasons.unreachable;
  const tail =
    credit.eur >= 0.01 ? aiTexts.untilThenRest(euroText(credit.eur)) : aiTexts.untilThenNone;
  const canOpen =
    isOwner && (credit.failed === 'no_balance' || credit.failed === 'billing_profile');
  return (
    <>
      <div class="ai-figure">
        <span class="ai-figure__amount">{formatEuro(credit.eur, lang)}</span>
        <span class="ai-figure__label">{t(aiTexts.creditLeft)}</span>
      </div>
      {credit.failed ? (
        <p class="ai-notice" role="status">
          {`${t(reason)} ${t(tail)}`}
          {canOpen ? (
            <>
              {' '}
              <Button size="sm" variant="outline" onClick={() => void openOrvexBilling()}>
                {t(aiTexts.openOrvex)}
              </Button>
            </>
          ) : null}
        </p>
      ) : null}
      <div class="ai-row">
        <div class="ai-row__text">
          <div class="ai-row__label" id="ai-block-label">
            {t(aiTexts.blockSize)}
          </div>
          <div class="ai-row__hint">{t(aiTexts.blockSizeHint)}</div>
        </div>
        <Segmented
          label={t(aiTexts.blockSize)}
          value={String(credit.blockEur)}
          options={BLOCKS.map((value) => ({ value, label: wholeEuro(Number(value), lang) }))}
          onChange={onBlock}
        />
      </div>
      {credit.purchases.length > 0 ? (
        <div class="ai-list">
          <h4 class="ai-list__title">{t(aiTexts.purchases)}</h4>
          <ul>
            {credit.purchases.slice(0, MAX_PURCHASES).map((purchase, index) => (
              <li key={index} class="ai-list__row">
                <span>{shortDate(purchase.at, lang)}</span>
                <span>{formatEuro(purchase.eur, lang)}</span>
              </li>
            ))}
          </ul>
        </div>
      ) : null}
    </>
  );
}
