// The three bots that greet a person on the sign-in and loading screens.
import { BotAvatar } from '../avatars/BotAvatar';

const SPREAD = 1.5;

/** `size` is the outer bots' size; the middle one is 14 pixels larger. */
export function ThreeBots({ size }: { size: number }) {
  return (
    <div class="m-three-bots" aria-hidden="true">
      <BotAvatar
        bot={{ name: 'blob', shape: 'blob', color: '#6f95ff', status: 'idle' }}
        size={size}
        rings
        spread={SPREAD}
        gaze={1}
      />
      <BotAvatar
        bot={{ name: 'flower', shape: 'flower', color: '#3fcf8a', status: 'working' }}
        size={size + 14}
        rings
        spread={SPREAD}
      />
      <BotAvatar
        bot={{ name: 'drop', shape: 'drop', color: '#f2a13a', status: 'waiting' }}
        size={size}
        rings
        spread={SPREAD}
        gaze={-1}
      />
    </div>
  );
}
