// The team screen at /team: the workspace's people with their roles, open invites, the roles
// explained, and the invite and join sheets driven by the address's query.
import { useState } from 'preact/hooks';
import { navigate } from '../../../core/frame/nav';
import type { ScreenProps } from '../../../core/registry';
import { isAdmin, shallowEqual, useSelect } from '../../../core/store';
import type { Invite, Person, Role } from '../../../core/store/types';
import { roleLabel, useTranslate } from '../../../core/text';
import { Button, ConfirmDialog, Page, PageHeader, Section, WindowedList } from '../../../core/ui';
import { KeyIcon } from '../icons';
import { removeMember, revokeInvite } from './actions';
import { InviteSheet } from './InviteSheet';
import { JoinSheet } from './JoinSheet';
import { PersonRow } from './PersonRow';
import { inviteLine, leaveTitle, mayChange, ROLE_DESCRIPTIONS, teamSubtitle } from './rules';
import { teamTexts } from './texts';
import './team.css';

// A person is two lines beside the avatar, with a line between rows.
const ROW_PITCH = 65;
const ROLES: readonly Role[] = ['owner', 'admin', 'member'];

function LeaveButton({ me, workspace }: { me: Person; workspace: string }) {
  const t = useTranslate();
  const [asking, setAsking] = useState(false);
  return (
    <div class="team-leave">
      <Button size="sm" variant="ghost" onClick={() => setAsking(true)}>
        {t(teamTexts.leave)}
      </Button>
      <ConfirmDialog
        open={asking}
        title={t(leaveTitle(workspace))}
        body={t(teamTexts.leaveBody)}
        confirmLabel={t(teamTexts.leaveConfirm)}
        onConfirm={() => void removeMember(me)}
        onClose={() => setAsking(false)}
      />
    </div>
  );
}

function InviteRow({ invite, people }: { invite: Invite; people: readonly Person[] }) {
  const t = useTranslate();
  return (
    <li class="team-invite">
      <span class="team-invite__icon" aria-hidden="true">
        <KeyIcon size={16} />
      </span>
      <div class="team-invite__text">
        <code class="team-invite__hint">{invite.hint}</code>
        <div class="team-invite__line">{t(inviteLine(invite, people, Date.now()))}</div>
      </div>
      <Button size="sm" variant="outline" onClick={() => void revokeInvite(invite)}>
        {t(teamTexts.revoke)}
      </Button>
    </li>
  );
}

export function TeamScreen({ query }: ScreenProps) {
  const t = useTranslate();
  const people = useSelect((s) => s.people);
  const invites = useSelect((s) => s.invites);
  const botCount = useSelect((s) => s.bots.length);
  const admin = useSelect(isAdmin);
  const { me, myRole, workspaceName } = useSelect(
    (s) => ({ me: s.me, myRole: s.workspace?.role, workspaceName: s.workspace?.name ?? '' }),
    shallowEqual,
  );
  const myRecord = people.find((p) => p.id === me);
  const open = (sheet: 'invite' | 'join') => navigate(`/team?${sheet}=1`);
  const close = () => navigate('/team', { replace: true });

  return (
    <Page width={920}>
      <PageHeader
        title={t(teamTexts.title)}
        subtitle={t(teamSubtitle(people.length, botCount))}
        actions={
          <>
            <Button variant="outline" onClick={() => open('join')}>
              {t(teamTexts.join)}
            </Button>
            {admin ? (
              <Button variant="primary" onClick={() => open('invite')}>
                {t(teamTexts.invite)}
              </Button>
            ) : null}
          </>
        }
      />

      <Section title={t(teamTexts.people)}>
        <WindowedList
          class="team-list"
          label={t(teamTexts.people)}
          count={people.length}
          pitch={ROW_PITCH}
          rowKey={(i) => people[i].id}
          row={(i) => {
            const person = people[i];
            return (
              <PersonRow
                person={person}
                isMe={person.id === me}
                canChange={mayChange(myRole, me, person)}
              />
            );
          }}
        />
        {myRecord && myRole !== 'owner' ? (
          <LeaveButton me={myRecord} workspace={workspaceName} />
        ) : null}
      </Section>

      {admin ? (
        <Section title={t(teamTexts.openInvites)}>
          {invites.length ? (
            <ul class="team-list">
              {invites.map((invite) => (
                <InviteRow key={invite.id} invite={invite} people={people} />
              ))}
            </ul>
          ) : (
            <p class="team-note">{t(teamTexts.noInvites)}</p>
          )}
        </Section>
      ) : null}

      <Section title={t(teamTexts.whoCanDoWhat)}>
        <div class="team-roles">
          {ROLES.map((role) => (
            <div class="team-roles__card" key={role}>
              <h3 class="team-roles__label">{t(roleLabel(role))}</h3>
              <p class="team-roles__text">{t(ROLE_DESCRIPTIONS[role])}</p>
            </div>
          ))}
        </div>
      </Section>

      <InviteSheet open={admin && query.get('invite') === '1'} onClose={close} />
      <JoinSheet open={query.get('join') === '1'} onClose={close} />
    </Page>
  );
}
