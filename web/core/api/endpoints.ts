// Every service path the front end uses, in one place, so screens never build
// paths by hand. Answers are typed by the keys the front end reads, with the store's
// record types, so callers take records as they come.
import {
  callService,
  jsonRequest,
  pathPiece as p,
  readAuthHeaders,
  serviceBaseUrl,
} from './client';
import type {
  Call,
  Computer,
  Followup,
  Invite,
  Lang,
  Memory,
  ModelKey,
  OrvexAi,
  OrvexModel,
  Person,
  Role,
  Routine,
  ServiceBot,
  ServiceChat,
  ServiceMessage,
  Spend,
  VaultEntry,
  Workspace,
  WorkspaceSummary,
} from '../store/types';

/** A service record the store has no type for yet; its owning screen narrows it. */
export type ServiceRecord = { id: string } & Record<string, unknown>;

/** The bootstrap answer as the front end reads it: one workspace snapshot. */
export interface BootstrapAnswer {
  workspace: Omit<Workspace, 'role'>;
  role: Role;
  me: string;
  workspaces?: WorkspaceSummary[];
  people?: Person[];
  bots?: ServiceBot[];
  chats?: ServiceChat[];
  messages?: ServiceMessage[];
  calls?: Call[];
  routines?: Routine[];
  computers?: Computer[];
  invites?: Invite[];
  keys?: ModelKey[];
  vault?: VaultEntry[];
  spend?: Spend | null;
  orvexAi?: OrvexAi | null;
  hubWrite?: boolean;
  botsUseHub?: boolean;
}

// Sign-in and session
export const startLogin = (challenge: string, returnTo: string) =>
  callService<{ loginId: string; loginUrl: string }>(
    '/auth/desktop/start',
    jsonRequest('POST', { challenge, returnTo }),
  );
export const exchangeLogin = (loginId: string, code: string, secret: string, device: string) =>
  callService<{ token: string }>(
    '/auth/desktop/exchange',
    jsonRequest('POST', { loginId, code, secret, device }),
  );
export const logoutSession = () => callService<null>('/auth/logout', jsonRequest('POST'));
export const authConfig = () =>
  callService<{ hubUrl?: string; registerUrl?: string }>('/auth/config');

// Workspace and live data
export const EVENTS_PATH = '/api/events';
export const getBootstrap = () => callService<BootstrapAnswer>('/api/bootstrap');
export const patchWorkspace = (fields: {
  name?: string;
  timeZone?: string;
  aiLimitEur?: number | null;
  aiBlockEur?: number | null;
  wakeModel?: string | null;
}) => callService<unknown>('/api/workspace', jsonRequest('PATCH', fields));
export const patchMe = (fields: { botsUseHub: boolean }) =>
  callService<unknown>('/api/me', jsonRequest('PATCH', fields));
export const createInvite = (role: string) =>
  callService<Invite & { code: string }>('/api/invites', jsonRequest('POST', { role }));
export const deleteInvite = (invite: string) =>
  callService<unknown>(`/api/invites/${p(invite)}`, jsonRequest('DELETE'));
export const joinInvite = (code: string) =>
  callService<{ workspace: Pick<Workspace, 'id' | 'name'> }>(
    '/api/invites/join',
    jsonRequest('POST', { code }),
  );
export const patchMember = (person: string, role: string) =>
  callService<unknown>(`/api/members/${p(person)}`, jsonRequest('PATCH', { role }));
export const deleteMember = (person: string) =>
  callService<unknown>(`/api/members/${p(person)}`, jsonRequest('DELETE'));

// Chats, messages, approvals, dictation and calls
export const createChat = (fields: { title: string; bots: string[]; topic?: string }) => {
  const body: Record<string, unknown> = { title: fields.title, bots: fields.bots };
  if (fields.topic) body.topic = fields.topic;
  return callService<{ chat: ServiceChat }>('/api/chats', jsonRequest('POST', body));
};
export const patchChat = (
  chat: string,
  fields: { title?: string; topic?: string; bots?: string[] },
) => callService<{ chat: ServiceChat }>(`/api/chats/${p(chat)}`, jsonRequest('PATCH', fields));
export const deleteChat = (chat: string) =>
  callService<unknown>(`/api/chats/${p(chat)}`, jsonRequest('DELETE'));
export const sendMessage = (chat: string, text: string) =>
  callService<{ message: ServiceMessage }>(
    `/api/chats/${p(chat)}/messages`,
    jsonRequest('POST', { text }),
  );
export const olderMessages = (chat: string, before: string) =>
  callService<{ messages: ServiceMessage[] }>(`/api/chats/${p(chat)}/messages?before=${p(before)}`);
export const decideApproval = (approval: string, decision: 'approve' | 'decline') =>
  callService<unknown>(`/api/approvals/${p(approval)}`, jsonRequest('POST', { decision }));
/** Sends recorded audio as it is; the recording's media type wins over the JSON content type. */
export const transcribe = (audio: Blob, lang: Lang) =>
  callService<{ text: string }>(`/api/transcribe?lang=${lang}`, {
    method: 'POST',
    body: audio,
    headers: { 'content-type': audio.type.split(';')[0].trim() || 'audio/webm' },
  });
export const openBotChatCall = (bot: string) =>
  callService<{ chat: ServiceChat }>(`/api/bots/${p(bot)}/chat`, jsonRequest('POST'));
export const getCall = (call: string) => callService<{ call: Call }>(`/api/calls/${p(call)}`);

// Bots
export const createBot = (fields: {
  name: string;
  shape: string;
  color: string;
  role: unknown;
  instructions: unknown;
  model: unknown;
  lang: Lang;
}) => callService<{ bot: ServiceBot; chat: ServiceChat }>('/api/bots', jsonRequest('POST', fields));
export const patchBotCall = (bot: string, fields: Record<string, unknown>) =>
  callService<{ bot: ServiceBot }>(`/api/bots/${p(bot)}`, jsonRequest('PATCH', fields));
export const deleteBot = (bot: string) =>
  callService<unknown>(`/api/bots/${p(bot)}`, jsonRequest('DELETE'));
export const getMemories = (bot: string) =>
  callService<{ memories: Memory[] }>(`/api/bots/${p(bot)}/memories`);
export const addMemory = (bot: string, text: string, isPrivate: boolean) =>
  callService<{ memory: Memory }>(
    `/api/bots/${p(bot)}/memories`,
    jsonRequest('POST', { text, private: isPrivate }),
  );
export const deleteMemory = (memory: string) =>
  callService<unknown>(`/api/memories/${p(memory)}`, jsonRequest('DELETE'));
export const getFollowups = (bot: string) =>
  callService<{ followups: Followup[] }>(`/api/bots/${p(bot)}/followups`);
export const deleteFollowup = (followup: string) =>
  callService<unknown>(`/api/followups/${p(followup)}`, jsonRequest('DELETE'));
export const getPhoneNumbers = () =>
  callService<{ numbers: Record<string, unknown>[] }>('/api/phone/numbers');
export const assignPhone = (bot: string, numberId: number) =>
  callService<{ bot: ServiceBot }>(`/api/bots/${p(bot)}/phone`, jsonRequest('POST', { numberId }));
export const patchPhone = (bot: string, fields: { inbound: boolean } | { numberId: number }) =>
  callService<{ bot: ServiceBot }>(`/api/bots/${p(bot)}/phone`, jsonRequest('PATCH', fields));
export const removePhone = (bot: string) =>
  callService<{ bot: ServiceBot }>(`/api/bots/${p(bot)}/phone`, jsonRequest('DELETE'));

// Routines
export const createRoutine = (fields: {
  botId: string;
  chatId?: string;
  title: string;
  prompt: string;
  kind: string;
  time: string;
  day: number | string | null;
}) => callService<{ routine: Routine }>('/api/routines', jsonRequest('POST', fields));
export const patchRoutine = (routine: string, fields: Record<string, unknown>) =>
  callService<{ routine: Routine }>(`/api/routines/${p(routine)}`, jsonRequest('PATCH', fields));
export const runRoutine = (routine: string) =>
  callService<unknown>(`/api/routines/${p(routine)}/run`, jsonRequest('POST'));
export const deleteRoutine = (routine: string) =>
  callService<unknown>(`/api/routines/${p(routine)}`, jsonRequest('DELETE'));

// Computers and remote browser
export const createComputer = (name: string) =>
  callService<{ computer: Computer } & Record<string, unknown>>(
    '/api/computers',
    jsonRequest('POST', { name }),
  );
export const newRunnerToken = (computer: string) =>
  callService<Record<string, unknown>>(`/api/computers/${p(computer)}/token`, jsonRequest('POST'));
export const renameComputer = (computer: string, name: string) =>
  callService<unknown>(`/api/computers/${p(computer)}`, jsonRequest('PATCH', { name }));
export const deleteComputer = (computer: string) =>
  callService<unknown>(`/api/computers/${p(computer)}`, jsonRequest('DELETE'));
export const getBrowser = (computer: string) =>
  callService<Record<string, unknown>>(`/api/computers/${p(computer)}/browser`);
export const controlBrowser = (computer: string, take: boolean) =>
  callService<Record<string, unknown>>(
    `/api/computers/${p(computer)}/browser/control`,
    jsonRequest('POST', { take }),
  );
export type BrowserAction =
  | { action: 'open'; url: string }
  | { action: 'type'; text: string }
  | { action: 'key'; key: string }
  | { action: 'scroll'; dy: number }
  | { action: 'click'; x: number; y: number }
  | { action: 'back' };
export const actInBrowser = (computer: string, act: BrowserAction) =>
  callService<Record<string, unknown>>(
    `/api/computers/${p(computer)}/browser/act`,
    jsonRequest('POST', act),
  );

/**
 * The remote browser's current picture as a local object address, or null.
 * Not JSON, so it bypasses `callService`; a failure of any kind is simply no image.
 */
export async function browserFrameUrl(computer: string): Promise<string | null> {
  try {
    const response = await fetch(`${serviceBaseUrl}/api/computers/${p(computer)}/browser/frame`, {
      headers: readAuthHeaders(),
    });
    if (response.status < 200 || response.status > 299) return null;
    return URL.createObjectURL(await response.blob());
  } catch {
    return null;
  }
}

// Integrations: the id is encoded like every other path piece, so no id reaches another endpoint.
export const getIntegrations = () =>
  callService<{ integrations: ServiceRecord[]; write: boolean }>('/api/integrations');
export const getIntegrationActions = (integration: string) =>
  callService<{ actions: Record<string, unknown>[]; unavailable?: unknown }>(
    `/api/integrations/${p(integration)}/actions`,
  );
export const getIntegrationPermissions = (integration: string) =>
  callService<{ permissions: unknown }>(`/api/integrations/${p(integration)}/permissions`);
export const putIntegrationPermissions = (integration: string, preset: string) =>
  callService<{ permissions: unknown }>(
    `/api/integrations/${p(integration)}/permissions`,
    jsonRequest('PUT', { preset }),
  );
export const testIntegration = (integration: string) =>
  callService<Record<string, unknown>>(
    `/api/integrations/${p(integration)}/test`,
    jsonRequest('POST'),
  );
export const deleteIntegration = (integration: string) =>
  callService<unknown>(`/api/integrations/${p(integration)}`, jsonRequest('DELETE'));

// Vault, model keys, spend and Orvex AI
export const getVault = () => callService<{ entries: VaultEntry[] }>('/api/vault');
export const createVaultEntry = (fields: {
  name: string;
  value: string;
  note: string;
  ask: boolean;
  botIds: string[];
}) => callService<{ entry: VaultEntry }>('/api/vault', jsonRequest('POST', fields));
export const patchVaultEntry = (
  entry: string,
  fields: { note: string; ask: boolean; botIds: string[]; value?: string },
) => callService<{ entry: VaultEntry }>(`/api/vault/${p(entry)}`, jsonRequest('PATCH', fields));
export const deleteVaultEntry = (entry: string) =>
  callService<unknown>(`/api/vault/${p(entry)}`, jsonRequest('DELETE'));
export const putModelKey = (provider: string, fields: { key: string; baseUrl?: string }) =>
  callService<ModelKey>(`/api/keys/${p(provider)}`, jsonRequest('PUT', fields));
export const deleteModelKey = (provider: string) =>
  callService<unknown>(`/api/keys/${p(provider)}`, jsonRequest('DELETE'));
export const getSpend = () =>
  callService<Pick<Spend, 'eur' | 'limitEur'> & Record<string, unknown>>('/api/spend');
export const getOrvexAi = () => callService<OrvexAi>('/api/orvex-ai');
export const getOrvexModels = () => callService<{ models: OrvexModel[] }>('/api/orvex-ai/models');
