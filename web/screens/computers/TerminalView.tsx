// A computer's terminal: the commands its bots run with their output, as events bring them.
import { memo } from '../../core/ui/memo';
import { useLayoutEffect, useRef } from 'preact/hooks';
import { useSelect } from '../../core/store';
import type { TerminalLine } from '../../core/store/types';
import { useTranslate } from '../../core/text';
import { IconButton, Pill } from '../../core/ui';
import { EraseIcon } from './icons';
import { clearTerminal } from './operations';
import { commandText, isErrorStream, markerPieces } from './rules';
import { say, texts } from './texts';

const NO_LINES: readonly TerminalLine[] = [];

function Output({ data }: { data: string }) {
  return (
    <>
      {markerPieces(data).map((piece, i) =>
        piece.marker ? (
          <span key={i} class="pc-marker">
            {piece.text}
          </span>
        ) : (
          piece.text
        ),
      )}
    </>
  );
}

// Lines keep their identity in the store while newer ones arrive, so each gets a stable key
// and is drawn once, however often the list changes.
const keys = new WeakMap<TerminalLine, number>();
let nextKey = 0;
function keyOf(line: TerminalLine): number {
  let key = keys.get(line);
  if (key === undefined) {
    key = ++nextKey;
    keys.set(line, key);
  }
  return key;
}

const Line = memo(function Line({ line, first }: { line: TerminalLine; first: boolean }) {
  if (line.stream === 'cmd')
    return <span class="pc-line pc-line--cmd">{commandText(line.data, first)}</span>;
  return (
    <span class={isErrorStream(line.stream) ? 'pc-line pc-line--err' : 'pc-line'}>
      <Output data={line.data} />
    </span>
  );
});

export function TerminalView({ computerId, height }: { computerId: string; height: number }) {
  const t = useTranslate();
  const computer = useSelect((s) => s.computers.find((c) => c.id === computerId));
  const lines = useSelect((s) => s.terminal.get(computerId) ?? NO_LINES);
  const box = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    if (box.current) box.current.scrollTop = box.current.scrollHeight;
  }, [lines.length]);
  if (!computer) return null;
  const offline = computer.status !== 'online';
  const about = [computer.host?.de ?? '', computer.os ?? ''].filter(Boolean).join(' · ');
  return (
    <div class="pc-term">
      <div class="pc-term__head">
        {offline ? <Pill>{t(texts.offline)}</Pill> : <Pill tone="ok">{t(texts.connected)}</Pill>}
        <span class="pc-term__about">{about}</span>
        {lines.length ? (
          <IconButton label={t(texts.clearOutput)} onClick={() => clearTerminal(computerId)}>
            <EraseIcon />
          </IconButton>
        ) : null}
      </div>
      <div
        ref={box}
        class="pc-term__box"
        style={{ height: `${height}px` }}
        role="log"
        aria-live="off"
        aria-label={t(say.terminalOf(computer.name))}
        tabIndex={0}
      >
        {lines.length === 0 ? (
          <span class="pc-term__empty">
            {t(offline ? texts.terminalOffline : texts.terminalReady)}
          </span>
        ) : (
          lines.map((line, i) => <Line key={keyOf(line)} line={line} first={i === 0} />)
        )}
      </div>
    </div>
  );
}
