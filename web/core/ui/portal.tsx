// Content rendered at the end of the page's body (overlays above everything else) while it
// stays part of the component that renders it: it sees that component's context, renders with
// it and goes when it goes.
import { Component, render, type ComponentChildren } from 'preact';

class CarryContext extends Component<{ context: object; children: ComponentChildren }> {
  override getChildContext(): object {
    return this.props.context;
  }

  render(): ComponentChildren {
    return this.props.children;
  }
}

export class Portal extends Component<{ children: ComponentChildren }> {
  // Each portal renders into a host of its own: Preact takes over every child of the element
  // it renders into, and the body holds the app. The host takes no box of its own.
  private host: HTMLElement | null = null;

  override componentWillUnmount(): void {
    if (!this.host) return;
    render(null, this.host);
    this.host.remove();
    this.host = null;
  }

  // The content renders in this render, not after it: the component that renders the portal
  // reaches into it (refs, focus) from its own layout effects, which run before any mount
  // callback.
  override render(): null {
    if (!this.host) {
      this.host = document.createElement('div');
      this.host.className = 'm-portal';
      document.body.append(this.host);
    }
    render(
      <CarryContext context={this.context as object}>{this.props.children}</CarryContext>,
      this.host,
    );
    return null;
  }
}
