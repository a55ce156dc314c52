// The join sheet: an invite code typed in any case joins in capitals; its refusals are worded
// by their error code.
import { useState } from 'preact/hooks';
import { joinWorkspace } from '../../../core/boot/workspace';
import type { Bilingual } from '../../../core/text';
import { useTranslate } from '../../../core/text';
import { Button, Field, Sheet, TextInput } from '../../../core/ui';
import { joinErrorText } from './rules';
import { CODE_PLACEHOLDER, teamTexts } from './texts';

const FORM_ID = 'team-join-form';

function JoinSheetOpen({ onClose }: { onClose: () => void }) {
  const t = useTranslate();
  const [code, setCode] = useState('');
  const [error, setError] = useState<Bilingual | null>(null);
  const [joining, setJoining] = useState(false);
  const trimmed = code.trim();

  const submit = async (event: Event) => {
    event.preventDefault();
    if (!trimmed || joining) return;
    setError(null);
    setJoining(true);
    try {
      await joinWorkspace(trimmed.toUpperCase());
    } catch (failure) {
      setError(joinErrorText(failure));
      setJoining(false);
      return;
    }
    onClose();
  };

  return (
    <Sheet
      open
      title={t(teamTexts.joinTitle)}
      onClose={onClose}
      footer={
        <>
          <Button variant="ghost" onClick={onClose}>
            {t(teamTexts.cancel)}
          </Button>
          <Button variant="primary" type="submit" form={FORM_ID} disabled={!trimmed || joining}>
            {t(teamTexts.joinAction)}
          </Button>
        </>
      }
    >
      <form id={FORM_ID} class="team-sheet" onSubmit={(event) => void submit(event)}>
        <Field
          id="team-join-code"
          label={t(teamTexts.codeLabel)}
          hint={
            error ? (
              <span class="team-error" role="alert">
                {t(error)}
              </span>
            ) : (
              t(teamTexts.codeHint)
            )
          }
        >
          <TextInput
            id="team-join-code"
            class="team-join-code"
            value={code}
            maxLength={40}
            placeholder={CODE_PLACEHOLDER}
            autoComplete="off"
            autoCapitalize="characters"
            spellcheck={false}
            invalid={Boolean(error)}
            aria-describedby="team-join-code-hint"
            onInput={(event) => setCode(event.currentTarget.value)}
          />
        </Field>
        <p class="team-sheet__text">{t(teamTexts.workspacesStay)}</p>
      </form>
    </Sheet>
  );
}

export function JoinSheet({ open, onClose }: { open: boolean; onClose: () => void }) {
  // Mounted afresh on every opening: empty code, no error.
  return open ? <JoinSheetOpen onClose={onClose} /> : null;
}
