// An anchor that stays in the page on a plain click.
import type { ComponentChildren } from 'preact';
import { linkClick } from '../../core/frame/nav';

// One handler for every link, reading the address from the link clicked: a screen of many
// links makes no handler per link and per render.
function follow(event: MouseEvent) {
  const href = (event.currentTarget as HTMLAnchorElement).getAttribute('href');
  if (href) linkClick(href)(event);
}

export function AppLink(props: { href: string; class?: string; children: ComponentChildren }) {
  return (
    <a href={props.href} class={props.class} onClick={follow}>
      {props.children}
    </a>
  );
}
