// The invite sheet: choose a role, get a one-time code, pass it on. The code lives only in
// this open sheet; closing it loses the code for good.
import { useState } from 'preact/hooks';
import { describeError } from '../../../core/api';
import type { Bilingual } from '../../../core/text';
import { roleLabel, useTranslate } from '../../../core/text';
import { Button, Sheet } from '../../../core/ui';
import { createInvite } from './actions';
import { ROLE_DESCRIPTIONS } from './rules';
import { teamTexts } from './texts';

type InviteRole = 'member' | 'admin';
const ROLES: readonly InviteRole[] = ['member', 'admin'];

/** Writes `text` to the clipboard; false when the platform refused. */
async function copyText(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}

function InviteSheetOpen({ onClose }: { onClose: () => void }) {
  const t = useTranslate();
  const [role, setRole] = useState<InviteRole>('member');
  const [code, setCode] = useState<string | null>(null);
  const [error, setError] = useState<Bilingual | null>(null);
  const [creating, setCreating] = useState(false);
  const [copied, setCopied] = useState(false);

  const create = async () => {
    setError(null);
    setCreating(true);
    try {
      const answer = await createInvite(role);
      setCode(answer.code);
    } catch (failure) {
      setError(describeError(failure, teamTexts.noCode));
    } finally {
      setCreating(false);
    }
  };

  const copy = async () => {
    if (code && (await copyText(code))) setCopied(true);
  };

  const footer = code ? (
    <Button variant="primary" onClick={onClose}>
      {t(teamTexts.done)}
    </Button>
  ) : (
    <>
      <Button variant="ghost" onClick={onClose}>
        {t(teamTexts.cancel)}
      </Button>
      <Button variant="primary" disabled={creating} onClick={() => void create()}>
        {t(teamTexts.createCode)}
      </Button>
    </>
  );

  return (
    <Sheet open title={t(teamTexts.inviteTitle)} footer={footer} onClose={onClose}>
      {code ? (
        <div class="team-sheet">
          <p class="team-sheet__text">{t(teamTexts.passOn)}</p>
          <div class="team-code">
            <code class="team-code__value">{code}</code>
            <Button variant={copied ? 'subtle' : 'outline'} onClick={() => void copy()}>
              {t(copied ? teamTexts.copied : teamTexts.copy)}
            </Button>
          </div>
          <ol class="team-steps">
            <li>{t(teamTexts.stepSignIn)}</li>
            <li>{t(teamTexts.stepJoin)}</li>
          </ol>
        </div>
      ) : (
        <div class="team-sheet">
          <p class="team-sheet__text">{t(teamTexts.inviteIntro)}</p>
          <fieldset class="team-roles-choice">
            <legend class="m-field__label">{t(teamTexts.role)}</legend>
            {ROLES.map((value) => (
              <label class="team-role-option" key={value}>
                <input
                  type="radio"
                  name="invite-role"
                  value={value}
                  checked={role === value}
                  onChange={() => setRole(value)}
                />
                <span class="team-role-option__text">
                  <span class="team-role-option__label">{t(roleLabel(value))}</span>
                  <span class="team-role-option__hint">{t(ROLE_DESCRIPTIONS[value])}</span>
                </span>
              </label>
            ))}
          </fieldset>
          {error ? (
            <p class="team-error" role="alert">
              {t(error)}
            </p>
          ) : null}
        </div>
      )}
    </Sheet>
  );
}

export function InviteSheet({ open, onClose }: { open: boolean; onClose: () => void }) {
  // Mounted afresh on every opening: role member, no code, no error, not copied.
  return open ? <InviteSheetOpen onClose={onClose} /> : null;
}
