// Integrations live in an Orvex account that this cloud cannot reach: the list is empty, every
// single integration is unknown (also an id that tries to climb to another endpoint), and the
// pages under the Orvex address are the honest page, not the app.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TestCloud, type Account } from '../support/cloud';

type Json = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any

let cloud: TestCloud;
let owner: Account;

beforeAll(async () => {
  cloud = await TestCloud.start();
  owner = await cloud.account('owner@example.test', 'Olga Owner');
});

afterAll(async () => {
  await cloud?.dispose();
});

describe('the integrations calls', () => {
  it('list nothing, with the session access as write, and only for a member', async () => {
    const answer = await cloud.call<Json>(owner, 'GET', '/api/integrations');
    expect(answer.status).toBe(200);
    expect(answer.body).toEqual({ integrations: [], write: true });
    expect((await cloud.call(null, 'GET', '/api/integrations')).status).toBe(401);
  });

  it.each([
    ['GET', 'github/actions'],
    ['GET', 'github/permissions'],
    ['PUT', 'github/permissions'],
    ['POST', 'github/test'],
    ['DELETE', 'github'],
    ['GET', '..%2Fvault/actions'],
    ['DELETE', '..%2Fvault'],
    ['DELETE', encodeURIComponent('../vault')],
  ])('answer %s %s with not_found', async (method, piece) => {
    const before = await cloud.call<Json>(owner, 'GET', '/api/vault');
    const body = method === 'PUT' ? { preset: 'read' } : undefined;
    const answer = await cloud.call<Json>(owner, method, `/api/integrations/${piece}`, body);
    expect(answer.status).toBe(404);
    expect(answer.body.error).toBe('not_found');
    expect((await cloud.call<Json>(owner, 'GET', '/api/vault')).body).toEqual(before.body);
  });
});

describe('the pages under the Orvex address', () => {
  it.each(['/hub', '/hub/integrations', '/hub/billing'])(
    '%s is the honest page in both languages',
    async (page) => {
      const config = await cloud.call<Json>(null, 'GET', '/auth/config');
      expect(config.body.hubUrl).toBe(`${cloud.url}/hub`);
      const german = await fetch(cloud.url + page, { headers: { 'accept-language': 'de' } });
      expect(german.status).toBe(200);
      expect(await german.text()).toContain('mit keiner Orvex-Plattform verbunden');
      const english = await fetch(cloud.url + page, { headers: { 'accept-language': 'en' } });
      expect(await english.text()).toContain('not connected to an Orvex platform');
    },
  );
});
