import { describe, expect, it } from 'vitest';
import { describeError } from './describe';
import { ApiError } from './error';

const F = { de: 'Nicht gespeichert.', en: 'Not saved.' };

describe('describeError', () => {
  it.each([
    [
      new ApiError('unreachable', 0),
      'Nicht gespeichert. Murra Cloud ist gerade nicht erreichbar.',
      'Not saved. Murra Cloud cannot be reached right now.',
    ],
    [
      new ApiError('forbidden', 403),
      'Nicht gespeichert. Das darfst du in diesem Workspace nicht.',
      'Not saved. You are not allowed to do that in this workspace.',
    ],
    [
      new ApiError('forbidden', 403, 'Nur für Admins'),
      'Nicht gespeichert. Nur für Admins',
      'Not saved. Nur für Admins',
    ],
    [
      new ApiError('hub_unreachable', 502),
      'Nicht gespeichert. Orvex ist gerade nicht erreichbar.',
      'Not saved. Orvex cannot be reached right now.',
    ],
    [
      new ApiError('hub_outdated', 502),
      'Nicht gespeichert. Das kann Orvex in dieser Version noch nicht.',
      'Not saved. This Orvex version cannot do that yet.',
    ],
    [
      new ApiError('hub_unauthorized', 401),
      'Nicht gespeichert. Die Verbindung zu Orvex ist abgelaufen, melde dich bitte neu an.',
      'Not saved. The Orvex connection has expired, please sign in again.',
    ],
    [
      new ApiError(
        'no_telephony',
        503,
        'This Murra Cloud is not connected to any telephony provider.',
      ),
      'Nicht gespeichert. Diese Murra Cloud ist mit keinem Telefonie-Anbieter verbunden.',
      'Not saved. This Murra Cloud is not connected to any telephony provider.',
    ],
    [
      new ApiError('name_taken', 409, 'Name vergeben'),
      'Nicht gespeichert. Name vergeben',
      'Not saved. Name vergeben',
    ],
    [new ApiError('name_taken', 409), 'Nicht gespeichert.', 'Not saved.'],
    [new Error('boom'), 'Nicht gespeichert.', 'Not saved.'],
    ['text', 'Nicht gespeichert.', 'Not saved.'],
  ])('%o', (error, de, en) => {
    expect(describeError(error, F)).toEqual({ de, en });
  });
});
