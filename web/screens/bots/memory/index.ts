// The bot screen's Memory tab and the follow-ups list of its Overview tab; each takes a bot id.
export { MemoryTab } from './MemoryTab';
export { FollowupsList } from './FollowupsList';
