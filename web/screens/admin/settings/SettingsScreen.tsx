// The settings screen at /settings: appearance, the workspace, the AI sections and the account.
import { useSelect, workspaceName } from '../../../core/store';
import { useTranslate } from '../../../core/text';
import { Page, PageHeader } from '../../../core/ui';
import { AccountSection } from './AccountSection';
import { AppearanceSection } from './AppearanceSection';
import { WorkspaceSection } from './WorkspaceSection';
import { settingsTexts } from './texts';
import './settings.css';

export function SettingsScreen() {
  const t = useTranslate();
  const name = useSelect(workspaceName);
  return (
    <Page width={860}>
      <PageHeader
        title={t(settingsTexts.title)}
        subtitle={t({
          de: `Für dich und den Workspace ${name}.`,
          en: `For you and the ${name} workspace.`,
        })}
      />
      <AppearanceSection />
      <WorkspaceSection />
      {/* The AI sections ("KI") come here. */}
      <AccountSection />
    </Page>
  );
}
