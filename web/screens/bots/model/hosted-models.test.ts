// Load hosted model list against a real HTTP service.
import { afterAll, beforeAll, beforeEach, expect, it, vi } from 'vitest';
import { startTestService, type TestService } from '../../../core/testing/test-service';
import { testWorkspace } from '../../../core/testing/fixtures';

let service: TestService;
let store: typeof import('../../../core/store');
let loadHostedModels: typeof import('./hosted-models').loadHostedModels;

beforeAll(async () => {
  service = await startTestService();
  vi.doMock('../../../core/config', () => ({ SERVICE_BASE_URL: service.url }));
  store = await import('../../../core/store');
  loadHostedModels = (await import('./hosted-models')).loadHostedModels;
});
afterAll(() => service.close());
beforeEach(() => {
  service.reset();
  store.update(() => testWorkspace('p1', { orvexAi: { available: true, more: true, claude: [] } }));
});

const models = [{ id: 'orvex/vendor-q/quill-2', name: 'Quill 2', inEur: 0.2, outEur: 0.6 }];

it('joins a running load: two calls, one request, names remembered', async () => {
  service.on('GET', '/api/orvex-ai/models', { body: { models }, delayMs: 30 });
  await Promise.all([loadHostedModels(), loadHostedModels()]);
  expect(service.requests.filter((r) => r.path === '/api/orvex-ai/models')).toHaveLength(1);
  expect(store.get().orvexModels).toEqual(models);
  expect(store.nameOf('orvex/vendor-q/quill-2')).toBe('Quill 2');
  await loadHostedModels();
  expect(service.requests).toHaveLength(1);
});

it('leaves the list unloaded after a failure and tries again next time', async () => {
  service.on('GET', '/api/orvex-ai/models', { status: 500, body: { error: 'failed' } });
  await loadHostedModels();
  expect(store.get().orvexModels).toBeNull();
  service.on('GET', '/api/orvex-ai/models', { body: { models } });
  await loadHostedModels();
  expect(store.get().orvexModels).toEqual(models);
  expect(service.requests).toHaveLength(2);
});

it.each([
  ['the record says no more models', { available: true, more: false, claude: [] }],
  ['there is no record', null],
])('asks nothing when %s', async (_what, orvexAi) => {
  store.update(() => ({ orvexAi }));
  await loadHostedModels();
  expect(service.requests).toHaveLength(0);
});
