// The computer's browser as a picture, steered by hand by the person in control.
import { useEffect, useRef, useState } from 'preact/hooks';
import type { BrowserAction } from '../../core/api/endpoints';
import { shallowEqual, useSelect } from '../../core/store';
import { useTranslate } from '../../core/text';
import { Button, IconButton, Pill } from '../../core/ui';
import { BackArrowIcon, DownIcon, EyeIcon, GlobeIcon, GoIcon, Spinner, UpIcon } from './icons';
import { actOnBrowser, takeBrowser } from './operations';
import { usePicture } from './picture';
import { clickPoint, firstName, shortAddress, withScheme } from './rules';
import { say, texts } from './texts';

interface Mark {
  readonly id: number;
  readonly fx: number;
  readonly fy: number;
}

function TypingForm({ busy, send }: { busy: boolean; send: (text: string) => Promise<boolean> }) {
  const t = useTranslate();
  const [text, setText] = useState('');
  const [visible, setVisible] = useState(false);
  const submit = async (event: Event) => {
    event.preventDefault();
    if (!text || busy) return;
    if (await send(text)) setText('');
  };
  return (
    <form class="pc-rb__type" onSubmit={(e) => void submit(e)}>
      <label class="visually-hidden" for="pc-rb-text">
        {t(texts.textForPage)}
      </label>
      <input
        id="pc-rb-text"
        class="m-input"
        type={visible ? 'text' : 'password'}
        placeholder={t(texts.textForPage)}
        autoComplete="off"
        spellcheck={false}
        value={text}
        onInput={(e) => setText(e.currentTarget.value)}
      />
      <IconButton
        label={t(visible ? texts.hideText : texts.showText)}
        onClick={() => setVisible((v) => !v)}
      >
        <EyeIcon off={visible} />
      </IconButton>
      <Button size="sm" variant="outline" type="submit" disabled={busy || !text}>
        {t(texts.type)}
      </Button>
    </form>
  );
}

export function RemoteBrowser({ computerId }: { computerId: string }) {
  const t = useTranslate();
  const { computer, state, me, bots, people } = useSelect(
    (s) => ({
      computer: s.computers.find((c) => c.id === computerId),
      state: s.browser.get(computerId),
      me: s.me,
      bots: s.bots,
      people: s.people,
    }),
    shallowEqual,
  );
  const frame = state?.frame ?? null;
  const picture = usePicture(computerId, frame?.at);
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  const [address, setAddress] = useState('');
  const [marks, setMarks] = useState<Mark[]>([]);
  const inControl = !!state?.control && state.control.accountId === me;

  useEffect(() => {
    if (inControl) setAddress(frame?.url ?? '');
  }, [inControl, frame?.url]);

  if (!computer) return null;
  const offline = computer.status !== 'online';

  const run = async (work: () => Promise<boolean>): Promise<boolean> => {
    if (running.current) return false;
    running.current = true;
    setBusy(true);
    try {
      return await work();
    } finally {
      running.current = false;
      setBusy(false);
    }
  };
  const act = (action: BrowserAction) => run(() => actOnBrowser(computerId, action));

  const onPicture = (event: MouseEvent) => {
    if (!inControl || running.current) return;
    const area = event.currentTarget as HTMLElement;
    const box = area.getBoundingClientRect();
    const fx = (event.clientX - box.left) / box.width;
    const fy = (event.clientY - box.top) / box.height;
    setMarks((m) => [...m.slice(-4), { id: Date.now() + Math.random(), fx, fy }]);
    void act({ action: 'click', ...clickPoint(fx, fy) });
  };

  const short = frame ? shortAddress(frame.url) : '';
  // "You" only for my own page: someone watching another person steer sees that person's name.
  const personCaption = (id: string) => {
    const other = id === me ? undefined : people.find((p) => p.id === id);
    return other ? firstName(other.name) : t(texts.you);
  };
  const author =
    frame?.by.kind === 'bot'
      ? bots.find((b) => b.id === frame.by.id)?.name
      : frame?.by.kind === 'person'
        ? personCaption(frame.by.id)
        : undefined;

  return (
    <div class="pc-rb">
      {inControl ? (
        <form
          class="pc-rb__bar"
          // An address without a scheme is valid here: "https://" is put in front of it.
          noValidate
          onSubmit={(e) => {
            e.preventDefault();
            if (address.trim()) void act({ action: 'open', url: withScheme(address) });
          }}
        >
          <label class="visually-hidden" for="pc-rb-address">
            {t(texts.address)}
          </label>
          <input
            id="pc-rb-address"
            class="m-input"
            type="text"
            inputMode="url"
            placeholder={t(texts.enterAddress)}
            autoComplete="off"
            spellcheck={false}
            value={address}
            onInput={(e) => setAddress(e.currentTarget.value)}
          />
          <IconButton label={t(texts.openPage)} type="submit" disabled={busy || !address.trim()}>
            <GoIcon />
          </IconButton>
        </form>
      ) : (
        <div class="pc-rb__bar pc-rb__bar--read" title={frame?.url}>
          <GlobeIcon size={14} />
          <span class="pc-rb__address">
            {frame ? short || t(texts.blankPage) : t(texts.noPage)}
          </span>
          {offline ? <Pill>{t(texts.offline)}</Pill> : null}
        </div>
      )}

      <div
        class={inControl ? 'pc-rb__area pc-rb__area--control' : 'pc-rb__area'}
        onClick={onPicture}
      >
        {frame && picture ? (
          <img
            class="pc-rb__picture"
            src={picture}
            alt={frame.title || t(texts.pageAlt)}
            draggable={false}
          />
        ) : (
          <p class="pc-rb__empty">{t(offline ? texts.browserOffline : texts.browserEmpty)}</p>
        )}
        {inControl
          ? marks.map((m) => (
              <span
                key={m.id}
                class="pc-rb__mark"
                style={{ left: `${m.fx * 100}%`, top: `${m.fy * 100}%` }}
              />
            ))
          : null}
        {busy ? (
          <span class="pc-rb__badge">
            <Spinner />
            {t(texts.loading)}
          </span>
        ) : null}
      </div>

      {frame && !inControl ? (
        <div class="pc-rb__caption">
          {author ? `${author} · ` : ''}
          {frame.title || short}
        </div>
      ) : null}

      {inControl ? (
        <div class="pc-rb__controls">
          <div class="pc-rb__row">
            <IconButton
              label={t(texts.back)}
              disabled={busy}
              onClick={() => void act({ action: 'back' })}
            >
              <BackArrowIcon />
            </IconButton>
            <IconButton
              label={t(texts.scrollUp)}
              disabled={busy}
              onClick={() => void act({ action: 'scroll', dy: -600 })}
            >
              <UpIcon />
            </IconButton>
            <IconButton
              label={t(texts.scrollDown)}
              disabled={busy}
              onClick={() => void act({ action: 'scroll', dy: 600 })}
            >
              <DownIcon />
            </IconButton>
            {(['Enter', 'Tab'] as const).map((key) => (
              <Button
                key={key}
                size="sm"
                variant="ghost"
                disabled={busy}
                onClick={() => void act({ action: 'key', key })}
              >
                {key}
              </Button>
            ))}
            <Button
              size="sm"
              variant="primary"
              class="pc-rb__hand-back"
              onClick={() => void takeBrowser(computerId, false)}
            >
              {t(texts.handBack)}
            </Button>
          </div>
          <TypingForm busy={busy} send={(text) => act({ action: 'type', text })} />
          <p class="pc-hint">{t(texts.controlHint)}</p>
        </div>
      ) : state?.control ? (
        <p class="pc-hint">{t(say.steering(firstName(state.control.name)))}</p>
      ) : state?.maySteer ? (
        <div class="pc-rb__take">
          <Button
            variant="outline"
            disabled={offline}
            onClick={() => void takeBrowser(computerId, true)}
          >
            {t(texts.takeControl)}
          </Button>
          <p class="pc-hint">{t(texts.takeHint)}</p>
        </div>
      ) : state ? (
        <p class="pc-hint">{t(texts.whoMaySteer)}</p>
      ) : null}
    </div>
  );
}
