// One vault entry: key icon, name, note, the allowed bots and the line of parts, and, for those
// who may edit it, the menu with edit and delete.
import { useState } from 'preact/hooks';
import { BotAvatar } from '../../../core/avatars';
import type { Bot, Person, VaultEntry } from '../../../core/store/types';
import { useTranslate } from '../../../core/text';
import { ConfirmDialog, IconButton, Menu, MenuItem } from '../../../core/ui';
import { KeyIcon } from '../icons';
import { MoreIcon } from '../../../core/ui/icons';
import { deleteEntry } from './actions';
import { allowedBots, rowParts } from './rules';
import { deleteTitle, moreLabel, vaultTexts } from './texts';

function EntryMenu({ entry, onEdit }: { entry: VaultEntry; onEdit: () => void }) {
  const t = useTranslate();
  const [confirming, setConfirming] = useState(false);
  const label = t(moreLabel(entry.name));
  return (
    <>
      <Menu
        align="end"
        label={label}
        trigger={({ toggle, buttonProps }) => (
          <IconButton label={label} onClick={toggle} {...buttonProps}>
            <MoreIcon size={18} />
          </IconButton>
        )}
      >
        <MenuItem onSelect={onEdit}>{t(vaultTexts.edit)}</MenuItem>
        <MenuItem danger onSelect={() => setConfirming(true)}>
          {t(vaultTexts.delete)}
        </MenuItem>
      </Menu>
      <ConfirmDialog
        open={confirming}
        destructive
        title={t(deleteTitle(entry.name))}
        body={t(vaultTexts.deleteBody)}
        confirmLabel={t(vaultTexts.deleteConfirm)}
        onConfirm={() => void deleteEntry(entry.id)}
        onClose={() => setConfirming(false)}
      />
    </>
  );
}

export function EntryRow(props: {
  entry: VaultEntry;
  me: string;
  people: readonly Person[];
  bots: readonly Bot[];
  editable: boolean;
  onEdit: () => void;
}) {
  const { entry, me, people, bots, editable, onEdit } = props;
  const t = useTranslate();
  const allowed = allowedBots(entry, bots);
  return (
    <li class="vault-row" data-entry={entry.name}>
      <span class="vault-row__icon" aria-hidden="true">
        <KeyIcon size={16} />
      </span>
      <div class="vault-row__text">
        <code class="vault-row__name">{entry.name}</code>
        {entry.note ? <div class="vault-row__note">{entry.note}</div> : null}
        <div class="vault-row__parts">
          {allowed.length ? (
            <span class="vault-row__part vault-row__bots">
              <span class="vault-row__avatars" aria-hidden="true">
                {allowed.slice(0, 4).map((bot) => (
                  <BotAvatar key={bot.id} bot={bot} size={18} />
                ))}
              </span>
              {allowed.map((bot) => bot.name).join(', ')}
            </span>
          ) : (
            <span class="vault-row__part vault-warn">{t(vaultTexts.noBotYet)}</span>
          )}
          {rowParts(entry, me, people, bots).map((part, i) => (
            <span class="vault-row__part" key={i}>
              {t(part)}
            </span>
          ))}
        </div>
      </div>
      {editable ? <EntryMenu entry={entry} onEdit={onEdit} /> : null}
    </li>
  );
}
