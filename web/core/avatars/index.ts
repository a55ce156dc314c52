export { BotAvatar, ringPlan, eyeOffset } from './BotAvatar';
export type { AvatarBot, RingPlan } from './BotAvatar';
export { PersonAvatar } from './PersonAvatar';
export type { AvatarPerson } from './PersonAvatar';
export { BOT_SHAPES, ShapePath, isShape } from './shapes';
export type { Shape } from './shapes';
import './avatars.css';
