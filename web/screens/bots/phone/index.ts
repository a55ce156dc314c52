// The bot screen's Phone tab (takes a bot id) and the read-only connection notice.
export { PhoneTab } from './PhoneTab';
export { ReadOnlyNotice, readOnlyTexts } from './ReadOnlyNotice';
