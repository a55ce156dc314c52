// The settings heading "KI" / "AI" with its sections in their order: hosted models via Orvex
// (only when offered), the Claude key, other providers, and the spend (owners and admins).
import { useSelect } from '../../../../core/store/use-select';
import { textIn } from '../../../../core/text/bilingual';
import { ClaudeKeySection } from './ClaudeKeySection';
import { HostedSection } from './HostedSection';
import { ProvidersSection } from './ProvidersSection';
import { SpendSection } from './SpendSection';
import { aiTexts } from './texts';
import './ai.css';

export function AiSections() {
  const lang = useSelect((s) => s.lang);
  return (
    <section class="settings-group" aria-labelledby="settings-ai-heading">
      <h2 class="settings-group__title" id="settings-ai-heading">
        {textIn(lang, aiTexts.heading)}
      </h2>
      <HostedSection />
      <ClaudeKeySection />
      <ProvidersSection />
      <SpendSection />
    </section>
  );
}
