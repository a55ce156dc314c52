// The cloud's account pages in the app's language and look, walked through the browser
// sign-in of a new person in German and in English: e-mail, no account yet, registration, the
// code, consent, and back into the app; each page checked by tests/support/account-pages.ts.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { checkAccountPage } from '../support/account-pages';
import { CLOUD_URL, type TestCloud } from '../support/cloud';
import { openBrowser, startCloud, type BrowserSession } from './harness';

let cloud: TestCloud;
let session: BrowserSession;
let page: Page;

beforeAll(async () => {
  cloud = await startCloud();
});
afterAll(() => cloud?.dispose());
afterEach(() => session?.close());

const TEXTS = {
  de: {
    signIn: 'Mit Orvex anmelden',
    signInTitle: 'Bei Murra anmelden',
    email: 'E-Mail-Adresse',
    sendCode: 'Code senden',
    createLink: 'Konto erstellen',
    registerTitle: 'Orvex-Konto erstellen',
    name: 'Name',
    create: 'Konto erstellen',
    code: 'Code aus der E-Mail',
    next: 'Weiter',
    consentTitle: 'Zugriff erlauben?',
    allow: 'Erlauben',
    person: 'Frida Seiten',
    hello: 'Hallo Frida',
    hub: /mit keiner Orvex-Plattform/,
  },
  en: {
    signIn: 'Sign in with Orvex',
    signInTitle: 'Sign in to Murra',
    email: 'Email address',
    sendCode: 'Send code',
    createLink: 'Create an account',
    registerTitle: 'Create an Orvex account',
    name: 'Name',
    create: 'Create account',
    code: 'Code from the email',
    next: 'Continue',
    consentTitle: 'Allow access?',
    allow: 'Allow',
    person: 'Erin Pages',
    hello: 'Hello Erin',
    hub: /not connected to an Orvex platform/,
  },
} as const;

describe('account pages', () => {
  beforeEach(async () => {
    // The browser itself prefers German: the English run gets English only from the app.
    // Each page is checked in two schemes and two widths, hence the long time limits.
    session = await openBrowser();
    page = session.page;
  });

  for (const lang of ['de', 'en'] as const) {
    it(`a new person signs up and in with the app in ${lang === 'de' ? 'German' : 'English'}`, async () => {
      const t = TEXTS[lang];
      const email = `seiten-${lang}@example.org`;
      await page.addInitScript((value) => localStorage.setItem('murra.lang', value), lang);
      await page.goto(`${CLOUD_URL}/`);
      // The app's own sign-in screen, checked the same way, as the reference of the look.
      await page.getByRole('button', { name: t.signIn }).waitFor();
      await checkAccountPage(page, lang, 'app-signin');
      await page.getByRole('button', { name: t.signIn }).click();
      await page.waitForURL(/\/auth\/login\?/);
      expect(new URL(page.url()).searchParams.get('lang')).toBe(lang);
      await page.getByRole('heading', { name: t.signInTitle }).waitFor();
      await checkAccountPage(page, lang, 'signin');

      await page.getByLabel(t.email).fill(email);
      await page.getByRole('button', { name: t.sendCode }).click();
      await page.getByRole('link', { name: t.createLink }).waitFor();
      await checkAccountPage(page, lang, 'no-account');

      await page.getByRole('link', { name: t.createLink }).click();
      await page.getByRole('heading', { name: t.registerTitle }).waitFor();
      await checkAccountPage(page, lang, 'register');

      await page.getByLabel(t.name, { exact: true }).fill(t.person);
      await page.getByRole('button', { name: t.create }).click();
      await page.getByLabel(t.code).waitFor();
      await checkAccountPage(page, lang, 'code');

      const mail = await cloud.mail(email);
      await page.getByLabel(t.code).fill(mail.code ?? '');
      await page.getByRole('button', { name: t.next }).click();
      await page.getByRole('heading', { name: t.consentTitle }).waitFor();
      await checkAccountPage(page, lang, 'consent');

      // The consent form works from the keyboard alone: the choice, then Allow.
      await page.getByRole('button', { name: t.allow }).focus();
      await page.keyboard.press('Enter');
      await page.getByRole('heading', { name: t.hello }).waitFor({ timeout: 15000 });
      expect(await page.evaluate(() => document.documentElement.lang)).toBe(lang);
    }, 300000);
  }

  it('switching the language on the sign-in steps keeps the step, what was typed and the sign-in', async () => {
    await page.goto(`${CLOUD_URL}/`);
    await page.getByRole('button', { name: TEXTS.de.signIn }).click();
    await page.waitForURL(/\/auth\/login\?/);
    const email = 'wechsel@example.org';
    await page.getByLabel(TEXTS.de.email).fill(email);
    // Enter sends the step, not the language switch that shares its form.
    await page.getByLabel(TEXTS.de.email).press('Enter');
    await page.getByRole('button', { name: 'EN', exact: true }).click();
    await page.getByRole('link', { name: TEXTS.en.createLink }).waitFor();
    await page.getByRole('button', { name: 'DE', exact: true }).click();
    await page.getByRole('link', { name: TEXTS.de.createLink }).click();
    await page.getByLabel(TEXTS.de.name, { exact: true }).fill('Wanda Wechsel');
    await page.getByRole('button', { name: TEXTS.de.create }).click();
    const { code } = await cloud.mail(email);
    await page.getByLabel(TEXTS.de.code).fill((code ?? '').slice(0, 4));

    await page.getByRole('button', { name: 'EN', exact: true }).click();
    await page.getByRole('heading', { name: 'Enter the code' }).waitFor();
    expect(await page.evaluate(() => document.documentElement.lang)).toBe('en');
    expect(await page.getByLabel(TEXTS.en.code).inputValue()).toBe((code ?? '').slice(0, 4));
    expect(page.url()).not.toContain(code ?? '');
    await page.getByLabel(TEXTS.en.code).fill(code ?? '');
    await page.getByLabel(TEXTS.en.code).press('Enter');
    await page.getByRole('heading', { name: TEXTS.en.consentTitle }).waitFor();

    await page.getByLabel('Read only').check();
    await page.getByRole('button', { name: 'DE', exact: true }).click();
    await page.getByRole('heading', { name: TEXTS.de.consentTitle }).waitFor();
    expect(await page.evaluate(() => document.documentElement.lang)).toBe('de');
    expect(await page.getByLabel('Nur lesen').isChecked()).toBe(true);
    // The consent token travels in the form's body only, never in the address.
    const token = await page.locator('input[name="consent"]').inputValue();
    expect(token).not.toBe('');
    expect(page.url()).not.toContain(token);

    // The same pending sign-in goes through, with the access chosen before the switch.
    await page.getByRole('button', { name: TEXTS.de.allow }).click();
    await page.getByRole('heading', { name: 'Hallo Wanda' }).waitFor({ timeout: 15000 });
    expect(await page.evaluate(() => localStorage.getItem('murra.session'))).toBeTruthy();
  }, 120000);

  it('without the app, the pages follow the browser languages; the hub page and an expired sign-in too', async () => {
    session = await openBrowser();
    page = session.page;
    // A browser set to French first, then English, then German.
    await page.route('**/*', (route) =>
      route.continue({
        headers: { ...route.request().headers(), 'accept-language': 'fr-FR,en-GB;q=0.8,de;q=0.5' },
      }),
    );
    await page.goto(`${CLOUD_URL}/auth/register`);
    await page.getByRole('heading', { name: TEXTS.en.registerTitle }).waitFor();
    expect(await page.evaluate(() => document.documentElement.lang)).toBe('en');

    // The language switch is a pair of links, reachable and usable from the keyboard.
    await page.getByRole('link', { name: 'DE', exact: true }).focus();
    await page.keyboard.press('Enter');
    await page.getByRole('heading', { name: TEXTS.de.registerTitle }).waitFor();
    expect(await page.evaluate(() => document.documentElement.lang)).toBe('de');

    await page.goto(`${CLOUD_URL}/hub/integrations?lang=en`);
    await page.getByText(TEXTS.en.hub).waitFor();
    await checkAccountPage(page, 'en', 'hub');
    await page.goto(`${CLOUD_URL}/hub/integrations?lang=de`);
    await page.getByText(TEXTS.de.hub).waitFor();
    await checkAccountPage(page, 'de', 'hub');

    // More contrast on request, as in the app: the stronger line tokens of each scheme.
    const line = () =>
      page.evaluate(() =>
        getComputedStyle(document.documentElement).getPropertyValue('--line').trim(),
      );
    for (const [colorScheme, plain, more] of [
      ['light', '#e4dccf', '#b9ad9b'],
      ['dark', '#262420', '#4a453e'],
    ] as const) {
      await page.emulateMedia({ colorScheme, contrast: 'no-preference' });
      expect(await line()).toBe(plain);
      await page.emulateMedia({ colorScheme, contrast: 'more' });
      expect(await line()).toBe(more);
    }
    await page.emulateMedia({ colorScheme: 'dark', contrast: 'no-preference' });

    await page.goto(`${CLOUD_URL}/auth/login?login=lg_gone&lang=de`);
    await page.getByText('Diese Anmeldung ist abgelaufen oder unbekannt.').waitFor();
    await checkAccountPage(page, 'de', 'expired');
  }, 300000);
});
