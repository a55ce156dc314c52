// The bot's parts that the chat's details panel shows. Their code (and the service calls it
// makes) loads with the first one shown, so the area's entry stays light for the first script.
import { Suspense } from 'preact/compat';
import { lazyComponent } from '../../core/registry';
import type { Routine } from '../../core/store/types';

const Followups = lazyComponent<{ botId: string }>(() =>
  import('./memory/FollowupsBlock').then((m) => m.FollowupsBlock),
);
const Line = lazyComponent<{ routine: Routine }>(() =>
  import('./routines/RoutineLine').then((m) => m.RoutineLine),
);

export function FollowupsBlock(props: { botId: string }) {
  return (
    <Suspense fallback={null}>
      <Followups {...props} />
    </Suspense>
  );
}

export function RoutineLine(props: { routine: Routine }) {
  return (
    <Suspense fallback={null}>
      <Line {...props} />
    </Suspense>
  );
}
