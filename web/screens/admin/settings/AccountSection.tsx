// "Konto": who is signed in, signing out, and whether bots may use the person's Orvex account.
import { signOut } from '../../../core/boot/workspace';
import { shallowEqual, useSelect } from '../../../core/store';
import { useTranslate } from '../../../core/text';
import { Button, Section, Switch } from '../../../core/ui';
import { setBotsUseHub } from './bots-use-hub';
import { accountHint, botsUseHubHint } from './rules';
import { SettingRow } from './SettingRow';
import { settingsTexts } from './texts';

export function AccountSection() {
  const t = useTranslate();
  const { name, email } = useSelect((s) => {
    const mine = s.people.find((p) => p.id === s.me);
    return { name: mine?.name ?? '', email: mine?.email };
  }, shallowEqual);
  const botsUseHub = useSelect((s) => s.botsUseHub);
  const hubWrite = useSelect((s) => s.hubWrite);
  return (
    <Section id="account" title={t(settingsTexts.account)}>
      <div class="set-card">
        <SettingRow label={name} hint={t(accountHint(email))}>
          <Button variant="outline" onClick={() => void signOut()}>
            {t(settingsTexts.signOut)}
          </Button>
        </SettingRow>
        <SettingRow
          label={t(settingsTexts.botsUseHub)}
          for="settings-bots-use-hub"
          hint={t(botsUseHubHint(botsUseHub, hubWrite))}
        >
          <Switch
            id="settings-bots-use-hub"
            label={t(settingsTexts.botsUseHub)}
            checked={botsUseHub}
            onChange={(value) => void setBotsUseHub(value)}
          />
        </SettingRow>
      </div>
    </Section>
  );
}
