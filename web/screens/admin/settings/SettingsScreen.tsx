// The settings screen (/settings): header, then appearance, the workspace, the AI sections and
// the account, in that order.
import { Page, PageHeader } from '../../../core/ui';
import { useSelect } from '../../../core/store/use-select';
import { workspaceName } from '../../../core/store/selectors';
import { textIn } from '../../../core/text/bilingual';
import { AccountSection } from './AccountSection';
import { AppearanceSection } from './AppearanceSection';
import { AiSections } from './ai/AiSections';
import { WorkspaceSection } from './WorkspaceSection';
import { useFragmentScroll } from './fragment-scroll';
import { settingsSubtitle, settingsTexts } from './texts';
import './settings.css';

/** The groups of the screen, in their order. */
const SECTIONS = [AppearanceSection, WorkspaceSection, AiSections, AccountSection];

export function SettingsScreen() {
  const lang = useSelect((s) => s.lang);
  const workspace = useSelect(workspaceName);
  useFragmentScroll();
  return (
    <Page width={860}>
      <PageHeader
        title={textIn(lang, settingsTexts.title)}
        subtitle={textIn(lang, settingsSubtitle(workspace))}
      />
      {SECTIONS.map((Section, index) => (
        <Section key={index} />
      ))}
    </Page>
  );
}
