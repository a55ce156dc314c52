import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// The store reads the preferences once when the front end loads, so each case loads the
// modules afresh after arranging local storage and the colour scheme.
async function load() {
  vi.resetModules();
  const store = await import('../store/store');
  const prefs = await import('./index');
  return { ...store, ...prefs };
}

let systemDark = false;
const spies: { mockRestore(): void }[] = [];
let schemeListeners: (() => void)[] = [];

function fakeMatchMedia(query: string) {
  return {
    get matches() {
      return query === '(prefers-color-scheme: dark)' && systemDark;
    },
    media: query,
    addEventListener: (_type: string, listener: () => void) => schemeListeners.push(listener),
    removeEventListener: (_type: string, listener: () => void) => {
      schemeListeners = schemeListeners.filter((l) => l !== listener);
    },
  };
}

function switchSystemScheme(dark: boolean) {
  systemDark = dark;
  for (const listener of schemeListeners) listener();
}

const theme = () => document.documentElement.getAttribute('data-theme');

beforeEach(() => {
  systemDark = false;
  schemeListeners = [];
  vi.stubGlobal('matchMedia', fakeMatchMedia);
  localStorage.clear();
});

afterEach(() => {
  vi.unstubAllGlobals();
  for (const spy of spies.splice(0)) spy.mockRestore();
});

describe('preferences with local storage unavailable', () => {
  it.each([
    ['storage that throws on every access', 'getter'],
    ['storage whose methods throw', 'methods'],
  ])('defaults to system and German and still switches (%s)', async (_name, how) => {
    if (how === 'getter') {
      vi.stubGlobal('localStorage', undefined);
      Object.defineProperty(globalThis, 'localStorage', {
        configurable: true,
        get() {
          throw new DOMException('denied', 'SecurityError');
        },
      });
    } else {
      const fail = () => {
        throw new DOMException('quota', 'QuotaExceededError');
      };
      spies.push(vi.spyOn(Storage.prototype, 'getItem').mockImplementation(fail));
      spies.push(vi.spyOn(Storage.prototype, 'setItem').mockImplementation(fail));
    }
    const { get, setTheme, setLang } = await load();
    expect(get().theme).toBe('system');
    expect(get().lang).toBe('de');
    expect(get().phase).toBe('signed-out');

    setTheme('dark');
    setLang('en');
    expect(get().theme).toBe('dark');
    expect(theme()).toBe('dark');
    expect(get().lang).toBe('en');
    expect(document.documentElement.lang).toBe('en');
  });
});

describe('preferences with local storage', () => {
  it('reads stored values and writes changes', async () => {
    localStorage.setItem('murra.theme', 'light');
    localStorage.setItem('murra.lang', 'en');
    localStorage.setItem('murra.session', 'tok');
    const { get, setTheme, setLang } = await load();
    expect([get().theme, get().lang, get().phase]).toEqual(['light', 'en', 'loading']);
    setTheme('dark');
    setLang('de');
    expect(localStorage.getItem('murra.theme')).toBe('dark');
    expect(localStorage.getItem('murra.lang')).toBe('de');
  });

  it('ignores stored values that are not a theme or language', async () => {
    localStorage.setItem('murra.theme', 'sepia');
    localStorage.setItem('murra.lang', 'fr');
    const { get } = await load();
    expect([get().theme, get().lang]).toEqual(['system', 'de']);
  });

  it('follows the system scheme live for "system" only', async () => {
    const { setTheme, followSystemTheme } = await load();
    const stop = followSystemTheme();
    setTheme('system');
    expect(theme()).toBe('light');
    switchSystemScheme(true);
    expect(theme()).toBe('dark');

    setTheme('light');
    switchSystemScheme(false);
    switchSystemScheme(true);
    expect(theme()).toBe('light');

    stop();
    setTheme('system');
    switchSystemScheme(false);
    expect(theme()).toBe('dark'); // no longer listening
  });
});
