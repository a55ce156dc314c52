// "Darstellung": theme and language, stored on this device.
import { setLang, setTheme } from '../../../core/prefs';
import { useSelect } from '../../../core/store';
import type { Lang, Theme } from '../../../core/store/types';
import { useTranslate } from '../../../core/text';
import { Section, Segmented } from '../../../core/ui';
import { SettingRow } from './SettingRow';
import { settingsTexts } from './texts';

export function AppearanceSection() {
  const t = useTranslate();
  const theme = useSelect((s) => s.theme);
  const lang = useSelect((s) => s.lang);
  return (
    <Section id="appearance" title={t(settingsTexts.appearance)}>
      <div class="set-card">
        <SettingRow label={t(settingsTexts.lightOrDark)}>
          <Segmented<Theme>
            label={t(settingsTexts.lightOrDark)}
            value={theme}
            onChange={setTheme}
            options={[
              { value: 'system', label: t(settingsTexts.system) },
              { value: 'light', label: t(settingsTexts.light) },
              { value: 'dark', label: t(settingsTexts.dark) },
            ]}
          />
        </SettingRow>
        <SettingRow label={t(settingsTexts.language)}>
          <Segmented<Lang>
            label={t(settingsTexts.language)}
            value={lang}
            onChange={setLang}
            options={[
              { value: 'de', label: 'Deutsch' },
              { value: 'en', label: 'English' },
            ]}
          />
        </SettingRow>
      </div>
    </Section>
  );
}
