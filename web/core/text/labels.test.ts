import { describe, expect, it } from 'vitest';
import { botStatusText, quote, roleLabel } from './labels';

describe('labels', () => {
  it.each([
    ['working', 'arbeitet', 'working'],
    ['live', 'telefoniert', 'on a call'],
    ['waiting', 'wartet auf dich', 'waiting for you'],
    ['offline', 'offline', 'offline'],
    ['idle', 'bereit', 'ready'],
    [undefined, 'bereit', 'ready'],
    ['toString', 'bereit', 'ready'],
  ])('bot status %s', (status, de, en) => {
    expect(botStatusText(status)).toEqual({ de, en });
  });

  it.each([
    ['owner', 'Inhaber', 'Owner'],
    ['admin', 'Admin', 'Admin'],
    ['member', 'Mitglied', 'Member'],
  ])('role %s', (role, de, en) => {
    expect(roleLabel(role)).toEqual({ de, en });
  });

  it('quotes in each language', () => {
    expect(quote('de', 'Team')).toBe('\u201eTeam\u201c');
    expect(quote('en', 'Team')).toBe('\u201cTeam\u201d');
  });
});
