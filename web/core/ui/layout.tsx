// Page structure: the scrolling page, its header, titled sections and the empty state.
import type { ComponentChildren } from 'preact';

export function Page({ children, width = 1120 }: { children: ComponentChildren; width?: number }) {
  return (
    <div class="m-page" data-scroll-area>
      <div class="m-page__inner" style={{ maxWidth: `${width}px` }}>
        {children}
      </div>
    </div>
  );
}

export function PageHeader(props: {
  title: ComponentChildren;
  subtitle?: ComponentChildren;
  actions?: ComponentChildren;
}) {
  return (
    <header class="m-page-header">
      <div class="m-page-header__text">
        <h1 class="m-page-header__title">{props.title}</h1>
        {props.subtitle ? <p class="m-page-header__subtitle">{props.subtitle}</p> : null}
      </div>
      {props.actions ? <div class="m-page-header__actions">{props.actions}</div> : null}
    </header>
  );
}

export function Section(props: {
  title: ComponentChildren;
  aside?: ComponentChildren;
  children?: ComponentChildren;
  id?: string;
}) {
  return (
    <section class="m-section" id={props.id}>
      <div class="m-section__head">
        <h2 class="m-section__title">{props.title}</h2>
        {props.aside ? <div class="m-section__aside">{props.aside}</div> : null}
      </div>
      {props.children}
    </section>
  );
}

export function EmptyState(props: {
  icon?: ComponentChildren;
  title: ComponentChildren;
  body?: ComponentChildren;
  action?: ComponentChildren;
}) {
  return (
    <div class="m-empty">
      {props.icon ? (
        <div class="m-empty__icon" aria-hidden="true">
          {props.icon}
        </div>
      ) : null}
      <div class="m-empty__title">{props.title}</div>
      {props.body ? <div class="m-empty__body">{props.body}</div> : null}
      {props.action ? <div class="m-empty__action">{props.action}</div> : null}
    </div>
  );
}
