// The vault screen at /vault: the workspace's entries with their menus, the empty state with
// its terminal illustration, and the entry dialog.
import { useState } from 'preact/hooks';
import { linkClick } from '../../../core/frame/nav';
import { isAdmin, useSelect } from '../../../core/store';
import type { VaultEntry } from '../../../core/store/types';
import { useTranslate } from '../../../core/text';
import { Button, Page, PageHeader, Section } from '../../../core/ui';
import { EntryDialog } from './EntryDialog';
import { EntryRow } from './EntryRow';
import { mayEdit } from './rules';
import { vaultTexts } from './texts';
import './vault.css';

/** A sample terminal: the token works in a clone and shows only as its marker. */
function Illustration() {
  const t = useTranslate();
  return (
    <figure class="vault-sample">
      <pre class="vault-sample__term" aria-hidden="true">
        <span class="vault-sample__cmd">$ git clone https://$GITHUB_TOKEN@github.com/team/app</span>
        {'\n'}Cloning into &apos;app&apos;... done.{'\n'}
        <span class="vault-sample__cmd">$ echo $GITHUB_TOKEN</span>
        {'\n'}
        <span class="vault-chip">[TRESOR:GITHUB_TOKEN]</span>
      </pre>
      <figcaption class="vault-muted">{t(vaultTexts.caption)}</figcaption>
    </figure>
  );
}

type Dialog = { entry: VaultEntry | null } | null;

export function VaultScreen() {
  const t = useTranslate();
  const entries = useSelect((s) => s.vault);
  const bots = useSelect((s) => s.bots);
  const computers = useSelect((s) => s.computers);
  const people = useSelect((s) => s.people);
  const me = useSelect((s) => s.me);
  const admin = useSelect(isAdmin);
  const [dialog, setDialog] = useState<Dialog>(null);
  const botsWithComputer = bots.filter((b) => computers.some((c) => c.id === b.computerId));

  return (
    <Page width={960}>
      <PageHeader
        title={t(vaultTexts.title)}
        subtitle={t(vaultTexts.subtitle)}
        actions={
          entries.length ? (
            <Button variant="primary" onClick={() => setDialog({ entry: null })}>
              {t(vaultTexts.newEntry)}
            </Button>
          ) : null
        }
      />
      {bots.length > 0 && botsWithComputer.length === 0 ? (
        <p class="vault-warn vault-notice">
          {t(vaultTexts.noComputer)}{' '}
          <a href="/computers" onClick={linkClick('/computers')}>
            {t(vaultTexts.setUpComputer)}
          </a>
        </p>
      ) : null}
      <Section title={t(vaultTexts.entries)}>
        {entries.length === 0 ? (
          <div class="vault-empty">
            <div class="vault-empty__text">
              <h3 class="vault-empty__title">{t(vaultTexts.emptyTitle)}</h3>
              <p class="vault-muted">{t(vaultTexts.emptyBody)}</p>
              {bots.length ? (
                <Button variant="primary" onClick={() => setDialog({ entry: null })}>
                  {t(vaultTexts.addFirst)}
                </Button>
              ) : (
                <a href="/bots/new" onClick={linkClick('/bots/new')}>
                  {t(vaultTexts.botFirst)}
                </a>
              )}
            </div>
            <Illustration />
          </div>
        ) : (
          <ul class="vault-list">
            {entries.map((entry) => (
              <EntryRow
                key={entry.id}
                entry={entry}
                me={me}
                people={people}
                bots={bots}
                editable={mayEdit(entry, me, admin)}
                onEdit={() => setDialog({ entry })}
              />
            ))}
          </ul>
        )}
      </Section>
      <EntryDialog
        open={dialog !== null}
        entry={dialog?.entry ?? null}
        onClose={() => setDialog(null)}
      />
    </Page>
  );
}
