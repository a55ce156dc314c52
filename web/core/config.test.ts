import { describe, expect, it } from 'vitest';
import { resolveServiceBaseUrl, type PageSite } from './config';

const browserAt = (origin: string): PageSite => ({ origin });
const desktop = (serviceUrl?: string): PageSite => ({
  origin: 'murra://localhost',
  bridge: serviceUrl === undefined ? {} : { serviceUrl },
});

describe('the service base URL a page talks to', () => {
  const cases: [string, string, PageSite, string][] = [
    [
      'a browser build at any address',
      'same-origin',
      browserAt('http://10.0.0.5:9000'),
      'http://10.0.0.5:9000',
    ],
    [
      'a browser build behind a TLS proxy',
      'same-origin',
      browserAt('https://murra.team.lan'),
      'https://murra.team.lan',
    ],
    [
      'an absolute build wherever it is loaded',
      'https://cloud.murra.example/',
      browserAt('http://127.0.0.1:5190'),
      'https://cloud.murra.example',
    ],
    ['the desktop build', 'http://127.0.0.1:8787', desktop(), 'http://127.0.0.1:8787'],
    [
      'the desktop build moved by its shell',
      'http://127.0.0.1:8787',
      desktop('http://127.0.0.1:41234/'),
      'http://127.0.0.1:41234',
    ],
    ['an empty handed address', 'http://127.0.0.1:8787', desktop(''), 'http://127.0.0.1:8787'],
  ];
  it.each(cases)('%s', (_what, compiled, site, expected) => {
    expect(resolveServiceBaseUrl(compiled, site)).toBe(expected);
  });
});
