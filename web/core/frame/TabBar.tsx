// The narrow layout's tab bar with its markers.
import { pendingApprovals, useSelect } from '../store';
import { textIn } from '../text';
import { LiveDot } from '../ui';
import { linkClick } from './nav';
import { liveCallCount, tabs, unreadTotal } from './sidebar-model';
import { frameTexts } from './texts';

export function TabBar({ path }: { path: string }) {
  const lang = useSelect((s) => s.lang);
  const approvals = useSelect((s) => pendingApprovals(s).length);
  const unread = useSelect(unreadTotal);
  const live = useSelect(liveCallCount) > 0;
  return (
    <nav class="mf-tabbar" aria-label={textIn(lang, frameTexts.tabs)}>
      {tabs.map((tab) => {
        const Icon = tab.icon;
        const current = tab.current(path);
        const count = tab.marker === 'approvals' ? approvals : tab.marker === 'unread' ? unread : 0;
        return (
          <a
            key={tab.target}
            href={tab.target}
            class="mf-tab"
            aria-current={current ? 'page' : undefined}
            onClick={linkClick(tab.target)}
          >
            <span class="mf-tab__icon">
              {Icon ? <Icon size={22} /> : null}
              {count > 0 ? (
                <span class={`mf-tab__count mf-tab__count--${tab.marker}`}>{count}</span>
              ) : null}
              {tab.marker === 'live' && live ? (
                <span class="mf-tab__live">
                  <LiveDot />
                </span>
              ) : null}
            </span>
            <span class="mf-tab__label">{textIn(lang, tab.label)}</span>
          </a>
        );
      })}
    </nav>
  );
}
