// The live view for other screens (the bot's Computer tab, the chat's computer pane): its code
// loads with the first one shown.
import { Suspense } from 'preact/compat';
import { lazyComponent } from '../../core/registry';

const LiveView = lazyComponent<{ computerId: string; height?: number }>(() =>
  import('./LiveView').then((m) => m.LiveView),
);

export function ComputerLiveView(props: { computerId: string; height?: number }) {
  return (
    <Suspense fallback={null}>
      <LiveView {...props} />
    </Suspense>
  );
}
