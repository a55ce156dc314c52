// A bot's face: its shape in its colour, eyes that show gaze and status, and
// pulsing rings while it works, waits or is on a call.
import type { JSX } from 'preact';
import { ShapePath } from './shapes';

export interface AvatarBot {
  name: string;
  shape: string;
  color: string;
  /** Missing counts as "idle". */
  status?: string;
}

export interface RingPlan {
  count: number;
  periodS: number;
}

/** How many rings pulse and how fast, by status. */
export function ringPlan(status: string): RingPlan {
  switch (status) {
    case 'live':
      return { count: 3, periodS: 1.8 };
    case 'working':
      return { count: 2, periodS: 3 };
    case 'waiting':
      return { count: 1, periodS: 3.6 };
    default:
      return { count: 0, periodS: 0 };
  }
}

/** Eye offset in the 100 box: a given gaze wins, else working bots glance aside, waiting bots look up. */
export function eyeOffset(status: string, gaze?: number): { dx: number; dy: number } {
  const dx =
    gaze !== undefined ? 5 * Math.max(-1, Math.min(1, gaze)) : status === 'working' ? 4 : 0;
  const dy = status === 'waiting' ? -4 : 0;
  return { dx, dy };
}

const EYE_COLOR = '#0b0a09';

export function BotAvatar(props: {
  bot: AvatarBot;
  size?: number;
  rings?: boolean;
  spread?: number;
  gaze?: number;
  /** Accessible label instead of the bot's name. */
  title?: string;
}): JSX.Element {
  const { bot, size = 40, rings = false, spread = 1.35, gaze, title } = props;
  const status = bot.status || 'idle';
  const offline = status === 'offline';
  const { dx, dy } = eyeOffset(status, gaze);
  const plan = rings ? ringPlan(status) : { count: 0, periodS: 0 };
  const ringColor = status === 'live' ? 'var(--live)' : bot.color;
  const ringSize = size * spread;
  // Styles go in as one text each: a screen of many faces sets one attribute per element
  // instead of one property per declaration.
  const ring = (i: number) =>
    `width:${ringSize}px;height:${ringSize}px;border-color:${ringColor};` +
    `animation-duration:${plan.periodS}s;animation-delay:${-(plan.periodS * i) / plan.count}s`;
  return (
    <span
      class="m-bot-avatar"
      role="img"
      aria-label={title ?? bot.name}
      data-status={status}
      style={`width:${size}px;height:${size}px`}
    >
      {/* Ring i starts i/n of the period early, so the rings follow each other evenly. */}
      {Array.from({ length: plan.count }, (_, i) => (
        <span class="m-bot-avatar__ring" aria-hidden="true" style={ring(i)} />
      ))}
      <svg
        class="m-bot-avatar__face"
        viewBox="0 0 100 100"
        width={size}
        height={size}
        aria-hidden="true"
        focusable="false"
        style={offline ? 'opacity:0.45;filter:saturate(0.3)' : undefined}
      >
        <ShapePath shape={bot.shape} fill={bot.color} />
        {offline ? (
          <g fill="none" stroke={EYE_COLOR} stroke-width="4" stroke-linecap="round">
            <path d="M34 50q6 5 12 0" />
            <path d="M56 50q6 5 12 0" />
          </g>
        ) : (
          <g fill={EYE_COLOR} class="m-bot-avatar__eyes">
            <ellipse cx={40 + dx} cy={48 + dy} rx="6" ry="8.5" />
            <ellipse cx={62 + dx} cy={48 + dy} rx="6" ry="8.5" />
          </g>
        )}
      </svg>
    </span>
  );
}
