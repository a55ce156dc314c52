// A person as their initials in a circle, with a green dot while online.
import type { JSX } from 'preact';

export interface AvatarPerson {
  name: string;
  initials: string;
  online?: boolean;
}

export function PersonAvatar({
  person,
  size = 32,
}: {
  person: AvatarPerson;
  size?: number;
}): JSX.Element {
  const showOnline = Boolean(person.online) && size >= 28;
  return (
    <span
      class="m-person-avatar"
      role="img"
      aria-label={person.name}
      style={{
        width: `${size}px`,
        height: `${size}px`,
        fontSize: `${Math.max(11, size * 0.36)}px`,
      }}
    >
      <span aria-hidden="true">{person.initials}</span>
      {showOnline ? <span class="m-person-avatar__online" aria-hidden="true" /> : null}
    </span>
  );
}
