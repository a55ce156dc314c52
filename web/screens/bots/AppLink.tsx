// An anchor that stays in the page on a plain click.
import type { ComponentChildren } from 'preact';
import { linkClick } from '../../core/frame/nav';

export function AppLink(props: { href: string; class?: string; children: ComponentChildren }) {
  return (
    <a href={props.href} class={props.class} onClick={linkClick(props.href)}>
      {props.children}
    </a>
  );
}
