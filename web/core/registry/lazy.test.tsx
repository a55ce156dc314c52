// Lazy components: loading on first render, loading ahead, and a failed load reaching the
// nearest error boundary.
import { cleanup, render, screen } from '@testing-library/preact';
import { Component, type ComponentChildren, type ComponentType } from 'preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { lazyComponent, preloadComponent } from './lazy';

afterEach(cleanup);

function Hello(props: { name: string }) {
  return <p>Hallo {props.name}</p>;
}

class Boundary extends Component<{ children: ComponentChildren }, { failed?: string }> {
  override componentDidCatch(error: unknown) {
    this.setState({ failed: String(error) });
  }
  override render() {
    return this.state.failed ? <p>{this.state.failed}</p> : this.props.children;
  }
}

const shown = (Lazy: ComponentType<{ name: string }>) =>
  render(
    <Boundary>
      <Lazy name="Ada" />
    </Boundary>,
  );

describe('lazyComponent', () => {
  it('loads its module on first render and shows it once it is in', async () => {
    const load = vi.fn(() => Promise.resolve(Hello));
    const Lazy = lazyComponent(load);
    expect(load).not.toHaveBeenCalled();
    const { container } = shown(Lazy);
    expect(container.textContent).toBe('');
    expect(await screen.findByText('Hallo Ada')).toBeTruthy();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('renders in the first pass when its module was loaded ahead', async () => {
    const load = vi.fn(() => Promise.resolve(Hello));
    const Lazy = lazyComponent(load);
    preloadComponent(Lazy);
    preloadComponent(Lazy);
    await Promise.resolve();
    await Promise.resolve();
    shown(Lazy);
    expect(screen.getByText('Hallo Ada')).toBeTruthy();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('passes a failed load to the error boundary', async () => {
    const Lazy = lazyComponent<{ name: string }>(() => Promise.reject(new Error('kein Netz')));
    preloadComponent(Lazy);
    shown(Lazy);
    expect(await screen.findByText('Error: kein Netz')).toBeTruthy();
  });

  it('ignores components that do not load lazily', () => {
    expect(() => preloadComponent(Hello)).not.toThrow();
    expect(() => preloadComponent(undefined)).not.toThrow();
  });
});
