export { openEventStream, backoffMs } from './stream';
export type { StopStream } from './stream';
export { FrameReader } from './framing';
export type { WireEvent } from './framing';
export { readEvent } from './catalogue';
export type { ServiceEvent, ServiceEventType } from './catalogue';
export { applyEvent } from './apply';
export {
  reloadVault,
  reloadSpend,
  reloadOrvexAi,
  reloadMemories,
  reloadFollowups,
  cancelScheduledReloads,
} from './reloads';
