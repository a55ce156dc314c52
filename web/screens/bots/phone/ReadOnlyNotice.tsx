// Shown where a change needs the Orvex connection to "read and change" while it may only
// read: "Neu verbinden" signs out and at once starts a new sign-in to grant more.
import { useState } from 'preact/hooks';
import { signOut } from '../../../core/boot/workspace';
import { startSignIn } from '../../../core/signin';
import type { Bilingual } from '../../../core/store/types';
import { useTranslate } from '../../../core/text';
import { Button } from '../../../core/ui';
import '../memory/memory.css';

export const readOnlyTexts = {
  title: {
    de: 'Deine Orvex-Verbindung darf nur lesen.',
    en: 'Your Orvex connection may only read.',
  },
  body: {
    de: 'Für Nummern und Anrufe braucht Murra „Lesen und ändern“. Melde dich neu an und wähle das bei Orvex unter Zugriff.',
    en: 'For numbers and calls Murra needs "Read and change". Sign in again and choose it under Access at Orvex.',
  },
  again: { de: 'Neu verbinden', en: 'Connect again' },
};

export function ReadOnlyNotice({ body = readOnlyTexts.body }: { body?: Bilingual }) {
  const t = useTranslate();
  const [busy, setBusy] = useState(false);
  const reconnect = async () => {
    setBusy(true);
    await signOut();
    startSignIn();
  };
  return (
    <div class="ph-notice" role="note">
      <p>
        <strong>{t(readOnlyTexts.title)}</strong> {t(body)}
      </p>
      <Button size="sm" variant="outline" disabled={busy} onClick={() => void reconnect()}>
        {t(readOnlyTexts.again)}
      </Button>
    </div>
  );
}
