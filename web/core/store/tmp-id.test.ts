import { expect, it } from 'vitest';
import { tmpId } from './tmp-id';

it('counts from 1000, increasing before each use', () => {
  expect([tmpId('tmp-'), tmpId('tmp-'), tmpId('x')]).toEqual(['tmp-1001', 'tmp-1002', 'x1003']);
});
