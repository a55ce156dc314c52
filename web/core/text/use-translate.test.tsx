import { act, render, screen } from '@testing-library/preact';
import { afterEach, expect, it } from 'vitest';
import { setLang } from '../prefs/lang';
import { translate } from './translate';
import { useTranslate } from './use-translate';

afterEach(() => setLang('de'));

const saved = { de: 'Gespeichert', en: 'Saved' };

function Label() {
  const t = useTranslate();
  return <span>{t(saved)}</span>;
}

it('switches every text at once with the language, and passes plain strings through', () => {
  render(<Label />);
  expect(screen.getByText('Gespeichert')).toBeTruthy();
  act(() => setLang('en'));
  expect(screen.getByText('Saved')).toBeTruthy();
  expect(document.documentElement.lang).toBe('en');
  expect([translate(saved), translate('Ada'), translate(undefined)]).toEqual(['Saved', 'Ada', '']);
});
