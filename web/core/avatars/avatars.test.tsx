import { cleanup, render, screen } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { BotAvatar, PersonAvatar } from './index';

afterEach(cleanup);

const bot = (status: string) => ({ name: 'Lina', shape: 'flower', color: '#3fcf8a', status });

describe('BotAvatar', () => {
  it.each([
    ['live', 3, '1.8s'],
    ['working', 2, '3s'],
    ['waiting', 1, '3.6s'],
    ['idle', 0, ''],
    ['offline', 0, ''],
  ])('%s shows %i rings with period %s, each starting i/n early', (status, count, period) => {
    const { container } = render(<BotAvatar bot={bot(status)} size={40} rings spread={1.5} />);
    const rings = Array.from(container.querySelectorAll<HTMLElement>('.m-bot-avatar__ring'));
    expect(rings).toHaveLength(count);
    rings.forEach((ring, i) => {
      expect(ring.style.animationDuration).toBe(period);
      expect(parseFloat(ring.style.animationDelay)).toBeCloseTo(-(parseFloat(period) * i) / count);
      expect(ring.style.width).toBe('60px');
    });
  });

  it('draws no rings unless asked and labels itself with the name or a title', () => {
    const { container } = render(<BotAvatar bot={bot('live')} />);
    expect(container.querySelectorAll('.m-bot-avatar__ring')).toHaveLength(0);
    expect(screen.getByRole('img', { name: 'Lina' })).toBeTruthy();
    cleanup();
    render(<BotAvatar bot={bot('idle')} title="Lina, bereit" />);
    expect(screen.getByRole('img', { name: 'Lina, bereit' })).toBeTruthy();
  });

  it.each([
    ['idle', undefined, 40, 48],
    ['working', undefined, 44, 48],
    ['waiting', undefined, 40, 44],
    ['working', -1, 35, 48],
    ['waiting', 1, 45, 44],
  ])('places the eyes for %s with gaze %s', (status, gaze, cx, cy) => {
    const { container } = render(<BotAvatar bot={bot(status)} gaze={gaze} />);
    const eyes = container.querySelectorAll('ellipse');
    expect(Number(eyes[0].getAttribute('cx'))).toBe(cx);
    expect(Number(eyes[1].getAttribute('cx'))).toBe(cx + 22);
    expect(Number(eyes[0].getAttribute('cy'))).toBe(cy);
  });

  it('closes the eyes and fades the shape while offline', () => {
    const { container } = render(<BotAvatar bot={bot('offline')} />);
    expect(container.querySelectorAll('ellipse')).toHaveLength(0);
    const strokes = Array.from(container.querySelectorAll('path')).map((p) => p.getAttribute('d'));
    expect(strokes).toEqual(expect.arrayContaining(['M34 50q6 5 12 0', 'M56 50q6 5 12 0']));
    expect((container.querySelector('svg') as SVGElement).style.opacity).toBe('0.45');
  });
});

describe('PersonAvatar', () => {
  it('shows initials, scales the type and shows the online dot only from 28 px', () => {
    const person = { name: 'Anna Berg', initials: 'AB', online: true };
    const { container, rerender } = render(<PersonAvatar person={person} />);
    expect(screen.getByRole('img', { name: 'Anna Berg' }).textContent).toBe('AB');
    expect(container.querySelector('.m-person-avatar__online')).not.toBeNull();
    expect((container.firstChild as HTMLElement).style.fontSize).toBe('11.52px');
    rerender(<PersonAvatar person={person} size={24} />);
    expect(container.querySelector('.m-person-avatar__online')).toBeNull();
    expect((container.firstChild as HTMLElement).style.fontSize).toBe('11px');
  });
});
