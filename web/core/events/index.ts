export { openEventStream, backoffMs } from './stream';
export type { StopStream } from './stream';
export { FrameReader } from './framing';
export type { ServiceEvent } from './framing';
export { applyEvent } from './apply';
export {
  reloadVault,
  reloadSpend,
  reloadOrvexAi,
  reloadMemories,
  reloadFollowups,
  cancelScheduledReloads,
} from './reloads';
