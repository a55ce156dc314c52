// One person of the workspace: avatar, name, e-mail, and either the role menu (with removal)
// or the role as a plain badge.
import { useState } from 'preact/hooks';
import { PersonAvatar } from '../../../core/avatars';
import type { Person, Role } from '../../../core/store/types';
import { roleLabel, useTranslate } from '../../../core/text';
import { ConfirmDialog, Menu, MenuDivider, MenuItem, Pill } from '../../../core/ui';
import { ChevronIcon } from '../../../core/ui/icons';
import { changeRole, removeMember } from './actions';
import { changeRoleLabel, removeBody, removeTitle } from './rules';
import { teamTexts } from './texts';

function RoleMenu({ person }: { person: Person }) {
  const t = useTranslate();
  const [confirming, setConfirming] = useState(false);
  const choose = (role: Role) => {
    if (role !== person.role) void changeRole(person, role);
  };
  return (
    <>
      <Menu
        align="end"
        label={t(changeRoleLabel(person.name))}
        trigger={({ toggle, buttonProps }) => (
          <button
            type="button"
            class="team-role-btn"
            // The name holds the visible role too, so speech input can say what it sees.
            aria-label={`${t(changeRoleLabel(person.name))}: ${t(roleLabel(person.role))}`}
            onClick={toggle}
            {...buttonProps}
          >
            {t(roleLabel(person.role))}
            <ChevronIcon size={14} />
          </button>
        )}
      >
        <MenuItem checked={person.role === 'admin'} onSelect={() => choose('admin')}>
          {t(teamTexts.roleAdmin)}
        </MenuItem>
        <MenuItem checked={person.role === 'member'} onSelect={() => choose('member')}>
          {t(teamTexts.roleMember)}
        </MenuItem>
        <MenuDivider />
        <MenuItem danger onSelect={() => setConfirming(true)}>
          {t(teamTexts.removeFromWorkspace)}
        </MenuItem>
      </Menu>
      <ConfirmDialog
        open={confirming}
        title={t(removeTitle(person.name))}
        body={t(removeBody(person.name))}
        confirmLabel={t(teamTexts.removeConfirm)}
        onConfirm={() => void removeMember(person)}
        onClose={() => setConfirming(false)}
      />
    </>
  );
}

export function PersonRow(props: { person: Person; isMe: boolean; canChange: boolean }) {
  const { person, isMe, canChange } = props;
  const t = useTranslate();
  return (
    <div class="team-person">
      <PersonAvatar person={{ name: person.name, initials: person.initials }} size={38} />
      <div class="team-person__text">
        <div class="team-person__name">
          {person.name}
          {isMe ? t(teamTexts.you) : ''}
        </div>
        {person.email ? <div class="team-person__email">{person.email}</div> : null}
      </div>
      {canChange ? <RoleMenu person={person} /> : <Pill>{t(roleLabel(person.role))}</Pill>}
    </div>
  );
}
