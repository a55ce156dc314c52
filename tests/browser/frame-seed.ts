// A lived-in workspace for the frame and home suites, seeded through the cloud's test
// control: bots (two pinned, one on a call, one with a number), chats, a pending approval,
// calls, a routine run, a computer and a model key, plus a second workspace to switch to.
import type { Account, TestCloud } from '../support/cloud';
import { approvalRecord, botRecord as bot, callRecord, chatRecord } from '../support/records';

export interface SeededWorkspace {
  ada: Account;
  other: Account;
  botIds: string[];
}

// The longest offset the seed uses: near midnight all offsets shrink alike to fit today.
const LONGEST_AGO_MINUTES = 90;

/**
 * Minutes before now as a timestamp. Shortly after midnight every offset shrinks by the same
 * factor, so the seeded times stay today and keep their order ("Heute erledigt" sorts by them).
 */
function minutesAgo(minutes: number): string {
  const now = new Date();
  const midnight = new Date(now.getFullYear(), now.getMonth(), now.getDate()).getTime();
  const room = (now.getTime() - midnight - 1000) / (LONGEST_AGO_MINUTES * 60_000);
  const scale = Math.max(0, Math.min(1, room));
  return new Date(now.getTime() - minutes * 60_000 * scale).toISOString();
}

export async function seedWorkspace(cloud: TestCloud, tag: string): Promise<SeededWorkspace> {
  const ada = await cloud.account(`ada-${tag}@example.org`, 'Ada Lovelace');
  const other = await cloud.account(`grace-${tag}@example.org`, 'Grace Hopper');
  await cloud.addMember(other.workspaceId, ada.personId, 'member');
  const ws = ada.workspaceId;
  const me = ada.personId;

  const bots = [
    bot('b_max', 'Max', { pinned: true, status: 'working', shape: 'square', color: '#6f95ff' }),
    bot('b_mara', 'Mara', {
      pinned: true,
      status: 'live',
      shape: 'blob',
      color: '#3fcf8a',
      phone: { number: '+49 30 1234567', numberId: 7, inbound: true, ownerId: me },
    }),
    bot('b_ida', 'Ida', { shape: 'star', color: '#b394ff' }),
    bot('b_kai', 'Kai', { shape: 'drop', color: '#ff8fb1', status: 'waiting' }),
    bot('b_lu', 'Lu', { shape: 'cloud', color: '#4fd1e8' }),
  ];
  for (const record of bots) await cloud.record(ws, 'bot', record);

  await cloud.record(ws, 'chat', chatRecord('c_max', 'bot', 'Max', ['b_max', me]));
  await cloud.record(ws, 'chat', chatRecord('c_mara', 'bot', 'Mara', ['b_mara', me]));
  await cloud.record(
    ws,
    'chat',
    chatRecord('c_launch', 'group', 'Launch Frühjahr', ['b_max', 'b_ida'], {
      topic: { de: '', en: '' },
    }),
  );
  await cloud.record(
    ws,
    'message',
    approvalRecord({
      id: 'm_ask',
      chatId: 'c_launch',
      author: 'b_max',
      at: minutesAgo(5),
      approvalId: 'ap_1',
      decider: '',
      title: { de: 'npm publish ausführen', en: 'Run npm publish' },
      body: { de: 'Veröffentlicht Version 2.1.', en: 'Publishes version 2.1.' },
    }),
  );
  await cloud.record(
    ws,
    'call',
    callRecord({
      id: 'k_live',
      botId: 'b_mara',
      chatId: 'c_mara',
      state: 'live',
      counterpart: 'Druckerei Hahn',
      number: '+49 30 555123',
      task: { de: 'Angebot für Flyer einholen', en: 'Get a quote for flyers' },
      at: minutesAgo(2),
      startedAt: Date.now() - 120_000,
    }),
  );
  await cloud.record(
    ws,
    'call',
    callRecord({
      id: 'k_done',
      botId: 'b_mara',
      chatId: 'c_mara',
      direction: 'in',
      counterpart: 'Firma Berger',
      number: '+49 30 777',
      seconds: 95,
      at: minutesAgo(90),
    }),
  );
  await cloud.record(ws, 'routine', {
    id: 'r_report',
    botId: 'b_max',
    chatId: 'c_max',
    title: { de: 'Morgenbericht', en: 'Morning report' },
    prompt: 'Fass den Stand zusammen.',
    kind: 'daily',
    time: '08:00',
    day: 1,
    enabled: true,
    nextRunAt: '',
    lastRunAt: minutesAgo(30),
    lastStatus: 'done',
  });
  await cloud.record(ws, 'computer', {
    id: 'pc_abcdefghijklmnopqrst',
    name: 'Werkbank',
    status: 'online',
    createdBy: me,
    lastSeen: minutesAgo(1),
  });
  return { ada, other, botIds: bots.map((b) => b.id) };
}
