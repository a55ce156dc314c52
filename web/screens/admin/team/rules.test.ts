import { describe, expect, it } from 'vitest';
import { ApiError } from '../../../core/api';
import { testPerson } from '../../../core/testing/fixtures';
import type { Role } from '../../../core/store/types';
import { expiryText, inviteLine, joinErrorText, mayChange, teamSubtitle } from './rules';

describe('who may change whom', () => {
  const people = {
    owner: testPerson('p-owner', 'Olga Owner', 'owner'),
    admin: testPerson('p-admin', 'Adam Admin', 'admin'),
    member: testPerson('p-member', 'Mia Member', 'member'),
  };
  // actor role, target ('self' is the actor's own row), menu shown
  const table: Array<[Role, Role | 'self', boolean]> = [
    ['owner', 'owner', false],
    ['owner', 'admin', true],
    ['owner', 'member', true],
    ['owner', 'self', false],
    ['admin', 'owner', false],
    ['admin', 'admin', false],
    ['admin', 'member', true],
    ['admin', 'self', false],
    ['member', 'owner', false],
    ['member', 'admin', false],
    ['member', 'member', false],
    ['member', 'self', false],
  ];
  it.each(table)('%s acting on %s: menu %s', (actor, target, shown) => {
    const me =
      target === 'self' ? testPerson('p-me', 'Me Myself', actor) : testPerson('p-me', 'Me');
    const other = target === 'self' ? me : people[target];
    // An admin acting on another admin is a second admin, not the actor.
    expect(mayChange(actor, me.id, other)).toBe(shown);
  });

  it('a member made admin turns from a menu into a badge for an admin', () => {
    const mia = people.member;
    expect(mayChange('admin', 'p-me', mia)).toBe(true);
    expect(mayChange('admin', 'p-me', { ...mia, role: 'admin' })).toBe(false);
  });
});

describe('expiry of an invite', () => {
  const now = Date.parse('2026-12-16T12:00:00Z');
  const at = (hours: number) => new Date(now + hours * 3_600_000).toISOString();
  it.each([
    [30, 'noch 2 Tage gültig', 'valid for 2 more days'],
    [20, 'läuft heute ab', 'expires today'],
    [24, 'läuft heute ab', 'expires today'],
    [-5, 'läuft heute ab', 'expires today'],
    [24 * 7, 'noch 7 Tage gültig', 'valid for 7 more days'],
    [24 * 6 + 1, 'noch 7 Tage gültig', 'valid for 7 more days'],
  ])('%i hours left read "%s"', (hours, de, en) => {
    expect(expiryText(at(hours), now)).toEqual({ de, en });
  });

  it('names the role and the inviter by first name, or "?" when unknown', () => {
    const people = [testPerson('p1', 'Olga Maria Owner', 'owner')];
    const invite = { id: 'i1', hint: 'MURRA-AB…', invitedBy: 'p1', expiresAt: at(30) };
    expect(inviteLine({ ...invite, role: 'admin' }, people, now)).toEqual({
      de: 'Admin · von Olga · noch 2 Tage gültig',
      en: 'Admin · by Olga · valid for 2 more days',
    });
    expect(
      inviteLine({ ...invite, role: 'guest' as 'member', invitedBy: 'p-gone' }, people, now),
    ).toEqual({
      de: 'Mitglied · von ? · noch 2 Tage gültig',
      en: 'Member · by ? · valid for 2 more days',
    });
  });
});

describe('the header', () => {
  it.each([
    [1, 1, 'Ein Mensch arbeitet hier mit einem Bot.', 'One person works here with one bot.'],
    [1, 0, 'Ein Mensch arbeitet hier mit 0 Bots.', 'One person works here with 0 bots.'],
    [3, 1, '3 Menschen arbeiten hier mit einem Bot.', '3 people work here with one bot.'],
    [2, 5, '2 Menschen arbeiten hier mit 5 Bots.', '2 people work here with 5 bots.'],
  ])('%i people and %i bots', (people, bots, de, en) => {
    expect(teamSubtitle(people, bots)).toEqual({
      de: `${de} Bots gehören dem Workspace, nicht einer Person.`,
      en: `${en} Bots belong to the workspace, not to one person.`,
    });
  });
});

describe('join errors by code', () => {
  it.each([
    ['invalid_code', 'Dieser Code ist ungültig, abgelaufen oder wurde schon benutzt.'],
    ['already_member', 'Du bist schon in diesem Workspace.'],
    ['too_many_requests', 'Zu viele Versuche. Warte ein paar Minuten.'],
    ['unreachable', 'Beitreten hat nicht geklappt. Murra Cloud ist gerade nicht erreichbar.'],
    ['failed', 'Beitreten hat nicht geklappt.'],
  ])('%s', (code, de) => {
    expect(joinErrorText(new ApiError(code, 400)).de).toBe(de);
  });

  it('words an unexpected failure with the fallback', () => {
    expect(joinErrorText(new TypeError('boom'))).toEqual({
      de: 'Beitreten hat nicht geklappt.',
      en: 'Joining did not work.',
    });
  });
});
