// A component that renders again only when one of its props changed. The app keeps to Preact's
// own core: its compatibility layer would rewrite the props of every element created, on every
// render, to mimic another library's naming.
import { Component, createElement, type ComponentChildren, type FunctionComponent } from 'preact';

function sameProps(a: object, b: object): boolean {
  const before = a as Record<string, unknown>;
  const after = b as Record<string, unknown>;
  for (const key in before) if (!(key in after)) return false;
  for (const key in after) if (before[key] !== after[key]) return false;
  return true;
}

/** `render` wrapped so that it renders again only when `same` (by default: every prop is the
 * same value) says its props changed. */
export function memo<P extends object>(
  render: FunctionComponent<P>,
  same: (before: P, after: P) => boolean = sameProps,
): FunctionComponent<P> {
  class Memo extends Component<P> {
    override shouldComponentUpdate(next: P): boolean {
      return !same(this.props, next);
    }

    render(props: P): ComponentChildren {
      return createElement(render, props);
    }
  }
  const named = Memo as unknown as FunctionComponent<P>;
  named.displayName = `Memo(${render.displayName ?? render.name})`;
  return named;
}
