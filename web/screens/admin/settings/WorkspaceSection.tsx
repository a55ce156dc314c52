// "Workspace": its name and time zone. Owners and admins change them; others read them.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { isAdmin, shallowEqual, useSelect } from '../../../core/store';
import { useTranslate } from '../../../core/text';
import { showToast } from '../../../core/toast/toast';
import { Button, Section, Select, TextInput } from '../../../core/ui';
import { updateWorkspace } from '../update-workspace';
import {
  DEFAULT_TIME_ZONE,
  mayStoreName,
  platformTimeZones,
  timeZoneChoices,
  zoneLabel,
} from './rules';
import { SettingRow } from './SettingRow';
import { settingsTexts } from './texts';

const NAME_MAX = 60;

function NameRow({ name, admin }: { name: string; admin: boolean }) {
  const t = useTranslate();
  const [draft, setDraft] = useState(name);
  const [saving, setSaving] = useState(false);
  // Refilled whenever the name changes, here or elsewhere.
  useEffect(() => setDraft(name), [name]);
  const ready = mayStoreName(draft, name, saving);

  const save = async (event: Event) => {
    event.preventDefault();
    if (!admin || !ready) return;
    setSaving(true);
    const ok = await updateWorkspace({ name: draft.trim() });
    setSaving(false);
    if (ok) showToast(settingsTexts.nameSaved);
  };

  return (
    <SettingRow
      label={t(settingsTexts.name)}
      for="settings-ws-name"
      hint={admin ? undefined : t(settingsTexts.onlyAdmins)}
    >
      <form class="set-inline" onSubmit={(event) => void save(event)}>
        <TextInput
          id="settings-ws-name"
          aria-label={t(settingsTexts.nameLabel)}
          aria-describedby={admin ? undefined : 'settings-ws-name-hint'}
          value={draft}
          maxLength={NAME_MAX}
          disabled={!admin}
          onInput={(event) => setDraft(event.currentTarget.value)}
        />
        {admin ? (
          <Button type="submit" variant="primary" disabled={!ready}>
            {t(settingsTexts.save)}
          </Button>
        ) : null}
      </form>
    </SettingRow>
  );
}

function TimeZoneRow({ zone, admin }: { zone: string; admin: boolean }) {
  const t = useTranslate();
  const supported = useMemo(platformTimeZones, []);
  // The choice shows at once; it falls back to the stored zone when the service refuses.
  const [pending, setPending] = useState<string | null>(null);
  const choices = useMemo(() => timeZoneChoices(supported, zone), [supported, zone]);

  const choose = async (next: string) => {
    if (next === zone) return;
    setPending(next);
    const ok = await updateWorkspace({ timeZone: next });
    setPending(null);
    if (ok) showToast(settingsTexts.timeZoneSaved);
  };

  return (
    <SettingRow
      label={t(settingsTexts.timeZone)}
      for="settings-ws-zone"
      hint={t(settingsTexts.timeZoneHint)}
    >
      <Select
        id="settings-ws-zone"
        aria-describedby="settings-ws-zone-hint"
        value={pending ?? zone}
        disabled={!admin}
        onChange={(event) => void choose(event.currentTarget.value)}
      >
        {choices.map((name) => (
          <option key={name} value={name}>
            {zoneLabel(name)}
          </option>
        ))}
      </Select>
    </SettingRow>
  );
}

export function WorkspaceSection() {
  const t = useTranslate();
  const admin = useSelect(isAdmin);
  const { name, zone } = useSelect(
    (s) => ({
      name: s.workspace?.name ?? '',
      zone: s.workspace?.timeZone || DEFAULT_TIME_ZONE,
    }),
    shallowEqual,
  );
  return (
    <Section id="workspace" title={t(settingsTexts.workspace)}>
      <div class="set-card">
        <NameRow name={name} admin={admin} />
        <TimeZoneRow zone={zone} admin={admin} />
      </div>
    </Section>
  );
}
