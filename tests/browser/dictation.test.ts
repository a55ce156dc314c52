// Dictation in real Chromium against the local cloud: a fake microphone plays a WAV that
// espeak-ng spoke, Chromium records it as WebM/Opus, the cloud forwards it to the fake
// transcription server on loopback and the fake's text joins the draft. Chromium's own speech
// recognition fails here ("audio-capture"), so an init script removes it, or replaces it with a
// scripted recogniser for the live way.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { startFakeModel, type FakeModelServer } from '../support/fake-model';
import { CLOUD_PORT, CLOUD_URL, type Account, type TestCloud } from '../support/cloud';
import { botRecord, chatRecord } from '../support/records';
import { openBrowser, portFree, presetSession, startCloud, type BrowserSession } from './harness';

const KEY = 'sk-dictation-e2e-1';

let model: FakeModelServer;
let cloud: TestCloud;
let ada: Account;
let nokey: Account;
let folder: string;
let speech: string;
const sessions: BrowserSession[] = [];
// A microphone takes seconds to open on this busy machine.
const WAIT = { timeout: 15000 };

beforeAll(async () => {
  folder = mkdtempSync(join(tmpdir(), 'murra-dictation-'));
  speech = join(folder, 'speech.wav');
  execFileSync('espeak-ng', [
    '-v',
    'de',
    '-s',
    '140',
    '-w',
    speech,
    'Hallo Welt, dies ist ein Diktat.',
  ]);
  model = await startFakeModel({ keys: [KEY], transcript: '  hallo   welt ' });
  process.env.MURRA_PROVIDER_URL_OPENAI = `${model.url}/v1`;
  await portFree(CLOUD_PORT, 300_000);
  cloud = await startCloud();
  ada = await cloud.account('ada-dictation@example.org', 'Ada Lovelace');
  const put = await cloud.call(ada, 'PUT', '/api/keys/openai', { key: KEY });
  if (put.status !== 200) throw new Error(`key: ${put.status}`);
  await cloud.record(ada.workspaceId, 'bot', botRecord('b_nova', 'Nova'));
  await cloud.record(ada.workspaceId, 'bot', botRecord('b_max', 'Max'));
  await cloud.record(
    ada.workspaceId,
    'chat',
    chatRecord('c_nova', 'bot', 'Nova', ['b_nova', ada.personId]),
  );
  await cloud.record(
    ada.workspaceId,
    'chat',
    chatRecord('c_max', 'bot', 'Max', ['b_max', ada.personId]),
  );
  nokey = await cloud.account('nokey-dictation@example.org', 'Nora Nokey');
  await cloud.record(nokey.workspaceId, 'bot', botRecord('b_lou', 'Lou'));
  await cloud.record(
    nokey.workspaceId,
    'chat',
    chatRecord('c_lou', 'bot', 'Lou', ['b_lou', nokey.personId]),
  );
});

afterAll(async () => {
  await cloud?.dispose();
  await model?.close();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

afterEach(async () => {
  while (sessions.length) await sessions.pop()?.close();
  model.options.transcribeDelayMs = 0;
  model.options.transcript = '  hallo   welt ';
});

const NO_RECOGNITION = () => {
  const w = window as unknown as Record<string, unknown>;
  delete w.SpeechRecognition;
  delete w.webkitSpeechRecognition;
};

async function open(
  who: Account,
  path: string,
  args: string[],
  init: (() => void) | null = NO_RECOGNITION,
): Promise<Page> {
  const session = await openBrowser(args);
  sessions.push(session);
  await presetSession(session.context, who.token);
  await session.context.addInitScript((workspaceId) => {
    if (!localStorage.getItem('murra.workspace'))
      localStorage.setItem('murra.workspace', workspaceId);
  }, who.workspaceId);
  if (init) await session.context.addInitScript(init);
  const page = session.page;
  await page.goto(CLOUD_URL + path);
  await page.locator('.ch-head__title').waitFor({ timeout: 20000 });
  return page;
}

const fakeMicrophone = () => [
  '--use-fake-ui-for-media-stream',
  '--use-fake-device-for-media-stream',
  `--use-file-for-fake-audio-capture=${speech}`,
];
const composer = (page: Page) => page.locator('textarea.ch-composer__input');
const button = (page: Page) => page.locator('button.ch-composer__dictate');
const toast = (page: Page) => page.locator('.m-toast__text');

describe('recording in Chromium', () => {
  it('records WebM, shows the time and "Wird umgeschrieben", then joins the text to the draft', async () => {
    model.options.transcribeDelayMs = 1200;
    const page = await open(ada, '/chat/c_nova', fakeMicrophone());
    await composer(page).fill('Test');
    await button(page).click();
    await expect.poll(() => button(page).getAttribute('aria-pressed'), WAIT).toBe('true');
    expect(await button(page).getAttribute('aria-label')).toBe('Diktat beenden');
    // The time runs once the microphone is granted.
    await page.locator('.dc-status--time', { hasText: '00:02' }).waitFor();
    await button(page).click();
    await page.getByText('Wird umgeschrieben').waitFor();
    expect(await button(page).isDisabled()).toBe(true);
    await expect
      .poll(() => composer(page).inputValue(), { timeout: 15000 })
      .toBe('Test hallo welt');
    const form = model.transcriptions.at(-1)!;
    expect(form.file.subarray(0, 4).toString('hex')).toBe('1a45dfa3');
    expect(form.file.length).toBeGreaterThan(1000);
    expect(form.fields.language).toBe('de');
    expect(form.fileType).toBe('audio/webm');
    await expect.poll(() => page.locator('.dc-status').count(), WAIT).toBe(0);
  });

  it('leaves the new chat alone when the chat changes during a slow transcription', async () => {
    model.options.transcribeDelayMs = 2500;
    const page = await open(ada, '/chat/c_nova', fakeMicrophone());
    const before = model.transcriptions.length;
    await button(page).click();
    await page.locator('.dc-status--time', { hasText: '00:01' }).waitFor();
    await button(page).click();
    await page.getByText('Wird umgeschrieben').waitFor();
    await page.evaluate(() => {
      history.pushState(null, '', '/chat/c_max');
      dispatchEvent(new PopStateEvent('popstate'));
    });
    await page.locator('.ch-head__title', { hasText: 'Max' }).waitFor();
    await composer(page).fill('Neu');
    await expect.poll(() => model.transcriptions.length, WAIT).toBe(before + 1);
    await page.waitForTimeout(3000);
    expect(await composer(page).inputValue()).toBe('Neu');
    expect(await page.locator('.dc-status').count()).toBe(0);
    expect(await button(page).getAttribute('aria-pressed')).toBe('false');
  });

  it.each([
    [
      'a refused microphone',
      ['--deny-permission-prompts', '--use-fake-device-for-media-stream'],
      'Das Mikrofon ist gesperrt. Erlaube es in den Einstellungen des Browsers oder des Systems.',
    ],
    ['no microphone', ['--use-fake-ui-for-media-stream'], 'Kein Mikrofon gefunden.'],
  ])('reports %s', async (_what, args, text) => {
    const page = await open(ada, '/chat/c_nova', args);
    await button(page).click();
    await expect.poll(() => toast(page).allInnerTexts(), WAIT).toContain(text);
    expect(await button(page).getAttribute('aria-pressed')).toBe('false');
  });

  it('without a key and without recognition shows a faint button that explains', async () => {
    const page = await open(nokey, '/chat/c_lou', fakeMicrophone());
    expect(await button(page).getAttribute('class')).toContain('dc-faint');
    await button(page).click();
    await expect
      .poll(() => toast(page).allInnerTexts(), WAIT)
      .toContain(
        'Dieser Browser kann nicht selbst diktieren. Mit einem OpenAI- oder Groq-Schlüssel unter Einstellungen, KI geht es trotzdem.',
      );
  });
});

describe('live recognition in Chromium', () => {
  // A recogniser that hears two phrases, then ends; a second run only reports "no-speech".
  const SCRIPTED = () => {
    let runs = 0;
    class Scripted {
      lang = '';
      continuous = false;
      interimResults = false;
      onresult: ((e: unknown) => void) | null = null;
      onerror: ((e: unknown) => void) | null = null;
      onend: (() => void) | null = null;
      start() {
        runs += 1;
        const run = runs;
        (window as unknown as { heardLang: string }).heardLang = this.lang;
        setTimeout(() => {
          if (run === 1) {
            this.onresult?.({ results: [[{ transcript: ' guten ' }]] });
            this.onresult?.({
              results: [[{ transcript: ' guten ' }], [{ transcript: 'morgen  ' }]],
            });
          } else {
            this.onerror?.({ error: 'no-speech' });
          }
        }, 300);
      }
      stop() {
        setTimeout(() => this.onend?.(), 50);
      }
      abort() {}
    }
    const w = window as unknown as Record<string, unknown>;
    delete w.SpeechRecognition;
    w.webkitSpeechRecognition = Scripted;
  };

  it('joins the results to the draft and reports "no-speech" once', async () => {
    const page = await open(ada, '/chat/c_nova', [], SCRIPTED);
    await composer(page).fill('Test');
    await button(page).click();
    await page.getByText('Hört zu').waitFor();
    await expect.poll(() => composer(page).inputValue(), WAIT).toBe('Test guten morgen');
    expect(await page.evaluate(() => (window as unknown as { heardLang: string }).heardLang)).toBe(
      'de-DE',
    );
    await button(page).click();
    await expect.poll(() => page.getByText('Hört zu').count(), WAIT).toBe(0);
    expect(await toast(page).count()).toBe(0);
    await button(page).click();
    await page.waitForTimeout(600);
    await button(page).click();
    await expect
      .poll(() => toast(page).allInnerTexts(), WAIT)
      .toEqual(['Im Diktat war nichts zu verstehen.']);
    expect(await composer(page).inputValue()).toBe('Test guten morgen');
  });
});
