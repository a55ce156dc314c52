// One section of the AI settings: a heading of the third level and the anchor links jump to.
import type { ComponentChildren } from 'preact';

export function AiPart(props: {
  id: string;
  title: ComponentChildren;
  children: ComponentChildren;
}) {
  const headingId = `${props.id}-title`;
  return (
    <section class="ai-part" id={props.id} aria-labelledby={headingId}>
      <h3 class="ai-part__title" id={headingId}>
        {props.title}
      </h3>
      {props.children}
    </section>
  );
}

/** The green dot of a stored key. */
export function StoredDot() {
  return <span class="ai-dot" aria-hidden="true" />;
}
