// The application frame around every screen once the workspace is loaded:
// sidebar (wide) or tab bar (narrow), the three banners, the command palette
// on Ctrl+K / ⌘K and the sidebar's new-group sheet.
import type { ComponentChildren } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { GroupSheet } from '../../screens/conversations';
import { useSelect } from '../store';
import { textIn } from '../text';
import { IconButton } from '../ui';
import { OfflineBanner, SpendBanner, UpdateBanner } from './Banners';
import { SearchIcon } from '../ui/icons';
import { navigate, usePath } from './nav';
import { Palette } from './Palette';
import { Sidebar } from './Sidebar';
import type { SpendLevel } from './spend-banner';
import { TabBar } from './TabBar';
import { frameTexts } from './texts';
import { updates } from './update';
import './frame.css';

export function AppFrame({ children }: { children: ComponentChildren }) {
  const path = usePath();
  const lang = useSelect((s) => s.lang);
  // Frame-local state: gone with the frame when the workspace resets.
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [groupSheetOpen, setGroupSheetOpen] = useState(false);
  const [hiddenSpend, setHiddenSpend] = useState<SpendLevel | null>(null);

  useEffect(() => {
    updates.scheduleChecks();
  }, []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === 'k') {
        event.preventDefault();
        event.stopPropagation();
        setPaletteOpen((open) => !open);
      }
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, []);

  const openPalette = () => setPaletteOpen(true);
  return (
    <div class="mf">
      <Sidebar path={path} onSearch={openPalette} onNewGroup={() => setGroupSheetOpen(true)} />
      <div class="mf-main">
        <div class="mf-banners">
          <OfflineBanner />
          <SpendBanner hidden={hiddenSpend} onHide={() => setHiddenSpend('near')} />
          <UpdateBanner updates={updates} />
        </div>
        <main class="mf-content" id="main">
          {path.startsWith('/chat/') ? null : (
            <div class="mf-narrow-search">
              <IconButton label={textIn(lang, frameTexts.search)} onClick={openPalette}>
                <SearchIcon size={18} />
              </IconButton>
            </div>
          )}
          {children}
        </main>
      </div>
      <TabBar path={path} />
      <Palette open={paletteOpen} onClose={() => setPaletteOpen(false)} />
      {/* Mounted only while open: closed, it would still build its rows for every bot. */}
      {groupSheetOpen ? (
        <GroupSheet
          open
          onClose={() => setGroupSheetOpen(false)}
          onCreated={(id) => navigate(`/chat/${encodeURIComponent(id)}`)}
        />
      ) : null}
    </div>
  );
}
