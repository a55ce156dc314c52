// One computer on the computers screen: its state, what it runs on, its bots and what a
// manager may do with it.
import { useState } from 'preact/hooks';
import { BotAvatar } from '../../core/avatars';
import { invoke } from '../../core/bridge';
import { isAdmin, useSelect } from '../../core/store';
import type { Bot, Computer } from '../../core/store/types';
import { useTranslate } from '../../core/text';
import { showToast } from '../../core/toast/toast';
import { Button, ConfirmDialog, Menu, MenuDivider, MenuItem, Pill } from '../../core/ui';
import { ComputerIcon, MoreIcon } from '../../core/ui/icons';
import { failureWithDetail, normalizeFailure } from './failures';
import { Spinner } from './icons';
import { refreshLocalRunners } from './local-runners';
import { removeComputer, renameComputer } from './operations';
import { detailLine, engineName, removeBody } from './rules';
import { say, texts } from './texts';

/** "Start here": resume the container when the engine runs, else start the engine. */
export async function startHere(id: string): Promise<void> {
  try {
    const status = await invoke<{ running?: boolean; engine?: string | null }>('runner_status');
    if (status?.running) {
      await invoke('runner_resume', { computerId: id });
      await refreshLocalRunners();
    } else {
      await invoke('runner_start_engine');
      showToast(say.engineStarting(engineName(status)));
    }
  } catch (error) {
    // The engine's own words follow the text: the toast has no room for a disclosure.
    showToast(failureWithDetail(normalizeFailure(error)));
  }
}

/** Removes at the service first; the local container only once that succeeded. */
export async function removeEverywhere(id: string, local: boolean): Promise<void> {
  if (!(await removeComputer(id)) || !local) return;
  try {
    await invoke('runner_remove', { computerId: id });
  } catch {
    // A failed removal counts as nothing removed; the list below tells what is left.
  }
  await refreshLocalRunners();
}

function RenameForm({ computer, done }: { computer: Computer; done: () => void }) {
  const t = useTranslate();
  const [name, setName] = useState(computer.name);
  return (
    <form
      class="pc-row__rename"
      onSubmit={(e) => {
        e.preventDefault();
        const trimmed = name.trim();
        if (trimmed) void renameComputer(computer.id, trimmed);
        done();
      }}
    >
      <input
        class="m-input"
        aria-label={t(texts.name)}
        maxLength={40}
        value={name}
        ref={(el) => el?.focus()}
        onInput={(e) => setName(e.currentTarget.value)}
      />
      <Button size="sm" variant="primary" type="submit">
        {t(texts.save)}
      </Button>
    </form>
  );
}

export function ComputerRow(props: {
  computer: Computer;
  bots: readonly Bot[];
  localState: string | undefined;
  now: number;
  onWatch: () => void;
  onNewKey: () => void;
}) {
  const { computer, bots, localState, now, onWatch, onNewKey } = props;
  const t = useTranslate();
  const lang = useSelect((s) => s.lang);
  const manager = useSelect((s) => computer.createdBy === s.me || isAdmin(s));
  const [renaming, setRenaming] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [starting, setStarting] = useState(false);
  const offline = computer.status === 'offline';
  const local = localState !== undefined;
  const names = bots.map((b) => b.name);
  const detail = detailLine(computer, local, lang, now);

  return (
    <div class="pc-row-item">
      <div class={offline ? 'pc-row pc-row--offline' : 'pc-row'}>
        <span class="pc-row__icon">
          <ComputerIcon size={22} />
        </span>
        <div class="pc-row__text">
          {renaming ? (
            <RenameForm computer={computer} done={() => setRenaming(false)} />
          ) : (
            <div class="pc-row__name">
              <span>{computer.name}</span>
              {offline ? (
                <Pill>{t(texts.offline)}</Pill>
              ) : (
                <Pill tone="ok">{t(texts.connected)}</Pill>
              )}
            </div>
          )}
          <div class="pc-row__detail">{detail || t(texts.waitingFirstContact)}</div>
        </div>
        {bots.length ? (
          <div class="pc-row__bots" role="group" aria-label={names.join(', ')}>
            {bots.map((bot) => (
              <span key={bot.id} title={bot.name}>
                <BotAvatar bot={bot} size={26} />
              </span>
            ))}
          </div>
        ) : null}
        <div class="pc-row__actions">
          {offline && local && manager ? (
            <Button
              size="sm"
              variant="outline"
              disabled={starting}
              onClick={() => {
                setStarting(true);
                void startHere(computer.id).finally(() => setStarting(false));
              }}
            >
              {starting ? <Spinner /> : null}
              {t(texts.startHere)}
            </Button>
          ) : null}
          <Button size="sm" variant="outline" onClick={onWatch}>
            {t(texts.watchLive)}
          </Button>
          {manager ? (
            <Menu
              align="end"
              label={t(say.moreFor(computer.name))}
              trigger={({ toggle, buttonProps }) => (
                <button
                  type="button"
                  class="m-icon-btn"
                  aria-label={t(say.moreFor(computer.name))}
                  title={t(say.moreFor(computer.name))}
                  onClick={toggle}
                  {...buttonProps}
                >
                  <MoreIcon />
                </button>
              )}
            >
              <MenuItem onSelect={() => setRenaming(true)}>{t(texts.rename)}</MenuItem>
              <MenuItem onSelect={onNewKey}>{t(texts.newKey)}</MenuItem>
              <MenuDivider />
              <MenuItem danger onSelect={() => setConfirming(true)}>
                {t(texts.remove)}
              </MenuItem>
            </Menu>
          ) : null}
        </div>
      </div>
      {offline && bots.length ? <p class="pc-row__note">{t(say.botsIdle(names))}</p> : null}
      <ConfirmDialog
        open={confirming}
        title={t(say.removeTitle(computer.name))}
        body={t(removeBody(computer, names, local))}
        confirmLabel={t(texts.removeConfirm)}
        onConfirm={() => void removeEverywhere(computer.id, local)}
        onClose={() => setConfirming(false)}
      />
    </div>
  );
}
