// Routines over real HTTP with a fake model on loopback: the endpoints' checks and rights, runs by
// the cloud's clock (on time, missed, caught up, skipped), Run now, the outcome of a run, the
// recovery after a restart or a crash, and what deleting a group, a bot or a member takes along.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startFakeModel, type FakeModelServer } from '../support/fake-model';
import { TestCloud, type Account, type EventStream } from '../support/cloud';

type Json = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any

let cloud: TestCloud;
let model: FakeModelServer;
let ada: Account; // owner
let ben: Account; // member
let cleo: Account; // member
let botId: string;
let adaChat: string;
let group: string;
const key = 'sk-routine-test-0001';
const answer = 'Hier ist dein Briefing.';

beforeAll(async () => {
  model = await startFakeModel({ keys: [key], reply: () => answer });
  cloud = await TestCloud.start({ env: { MURRA_PROVIDER_URL_ANTHROPIC: model.url } });
  ada = await cloud.account('ada@example.test', 'Ada Lovelace');
  ben = await cloud.member(ada, 'ben@example.test', 'Ben Okafor');
  cleo = await cloud.member(ada, 'cleo@example.test', 'Cleo Park');
  expect((await cloud.call(ada, 'PUT', '/api/keys/anthropic', { key })).status).toBe(200);
  const created = await cloud.call<Json>(ada, 'POST', '/api/bots', { name: 'Nova' });
  botId = created.body.bot.id;
  adaChat = created.body.chat.id;
  group = (await cloud.call<Json>(ada, 'POST', '/api/chats', { title: 'Team', bots: [botId] })).body
    .chat.id;
});

afterAll(async () => {
  await cloud?.dispose();
  await model?.close();
});

const fields = (extra: Json = {}): Json => ({
  botId,
  title: 'Morgen-Briefing',
  prompt: 'Fass die Nachrichten zusammen.',
  kind: 'daily',
  time: '08:00',
  day: 1,
  ...extra,
});

async function create(who: Account, extra: Json = {}): Promise<Json> {
  const answer = await cloud.call<Json>(who, 'POST', '/api/routines', fields(extra));
  expect(answer.status, JSON.stringify(answer.body)).toBe(201);
  return answer.body.routine;
}

async function routines(who: Account = ada): Promise<Json[]> {
  return (await cloud.call<Json>(who, 'GET', '/api/bootstrap')).body.routines;
}

async function routine(id: string): Promise<Json | undefined> {
  return (await routines()).find((r) => r.id === id);
}

async function cloudNow(): Promise<number> {
  const moved = (await cloud.moveClock(0)) as { now?: string };
  return Date.parse(moved.now ?? '');
}

/** Moves the cloud's clock to `at` (or by the difference, never back). */
async function clockTo(at: number): Promise<void> {
  const seconds = Math.ceil((at - (await cloudNow())) / 1000);
  if (seconds > 0) await cloud.moveClock(seconds);
}

async function notices(chatId: string, routineId: string): Promise<Json[]> {
  const list = (await cloud.call<Json>(ada, 'GET', `/api/chats/${chatId}/messages`)).body
    .messages as Json[];
  return list.filter((m) => m.kind === 'routine' && m.routineId === routineId);
}

const updated = (id: string, status?: string) => (e: Json) =>
  e.type === 'routine.updated' &&
  e.routine.id === id &&
  (status === undefined || e.routine.lastStatus === status);

/** The local wall-clock time "HH:MM" of an instant in a zone. */
function localClock(at: number, zone: string): string {
  return new Intl.DateTimeFormat('en-GB', {
    timeZone: zone,
    hour: '2-digit',
    minute: '2-digit',
    hourCycle: 'h23',
  }).format(at);
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

describe('routine endpoints', () => {
  it('refuse what is not a routine with 400 and change nothing', async () => {
    const bensChat = (await cloud.call<Json>(ben, 'POST', `/api/bots/${botId}/chat`)).body.chat.id;
    const empty = (await cloud.call<Json>(ada, 'POST', '/api/chats', { title: 'Leer', bots: [] }))
      .body.chat.id;
    const before = (await routines()).length;
    const cases: [Json, string][] = [
      [{ title: '   ' }, 'invalid_request'],
      [{ title: 'x'.repeat(81) }, 'invalid_request'],
      [{ title: 7 }, 'invalid_request'],
      [{ prompt: '' }, 'invalid_request'],
      [{ prompt: 'p'.repeat(4001) }, 'invalid_request'],
      [{ kind: 'monthly' }, 'invalid_request'],
      [{ time: '24:00' }, 'invalid_request'],
      [{ time: '8:00' }, 'invalid_request'],
      [{ day: 7 }, 'invalid_request'],
      [{ day: '1' }, 'invalid_request'],
      [{ botId: 'bot_nobody' }, 'invalid_request'],
      [{ chatId: bensChat }, 'invalid_chat'],
      [{ chatId: empty }, 'invalid_chat'],
      [{ chatId: 'chat_nowhere' }, 'invalid_chat'],
    ];
    for (const [change, code] of cases) {
      const answer = await cloud.call<Json>(ada, 'POST', '/api/routines', fields(change));
      expect([JSON.stringify(change), answer.status, answer.body.error]).toEqual([
        JSON.stringify(change),
        400,
        code,
      ]);
    }
    const missing = fields();
    delete missing.day;
    expect((await cloud.call(ada, 'POST', '/api/routines', missing)).status).toBe(400);
    expect(await routines()).toHaveLength(before);
  });

  it('keep the record, trim texts, keep only the minutes of hourly and fall back to the direct chat', async () => {
    const made = await create(cleo, {
      title: `  ${'T'.repeat(80)}  `,
      kind: 'hourly',
      time: '07:45',
    });
    expect(made).toMatchObject({
      botId,
      title: { de: 'T'.repeat(80), en: 'T'.repeat(80) },
      prompt: 'Fass die Nachrichten zusammen.',
      kind: 'hourly',
      time: '00:45',
      day: 1,
      enabled: true,
      lastRunAt: null,
      lastStatus: null,
      createdBy: cleo.personId,
    });
    expect(made.nextRunAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:00\.000Z$/);
    expect(localClock(Date.parse(made.nextRunAt), 'Europe/Berlin').slice(3)).toBe('45');
    // Cleo had no chat with the bot: one was made for her, and it is where the results go.
    const chat = (await cloud.call<Json>(cleo, 'POST', `/api/bots/${botId}/chat`)).body.chat;
    expect(made.chatId).toBe(chat.id);
    expect(chat.members).toEqual([botId, cleo.personId]);
    const inGroup = await create(cleo, { chatId: group });
    expect(inGroup.chatId).toBe(group);
    for (const id of [made.id, inGroup.id]) {
      expect((await cloud.call(cleo, 'DELETE', `/api/routines/${id}`)).status).toBe(200);
    }
  });

  it('give rights to the creator, owners and admins, and runs to those who see the chat', async () => {
    const bensOwn = await create(ben); // in Ben's direct chat
    const bensGroup = await create(ben, { chatId: group });
    const pause = { enabled: false };
    const edit = { title: 'Anders' };
    type Row = [Account, Json, string, string, Json | undefined, number];
    const rows: Row[] = [
      [cleo, bensOwn, 'PATCH', '', edit, 403],
      [cleo, bensOwn, 'PATCH', '', pause, 403],
      [cleo, bensOwn, 'POST', '/run', undefined, 403],
      [cleo, bensOwn, 'DELETE', '', undefined, 403],
      [cleo, bensGroup, 'PATCH', '', edit, 403],
      [cleo, bensGroup, 'DELETE', '', undefined, 403],
      [cleo, bensGroup, 'PATCH', '', pause, 200],
      [cleo, bensGroup, 'POST', '/run', undefined, 200],
      [ben, bensOwn, 'PATCH', '', edit, 200],
      [ben, bensOwn, 'PATCH', '', pause, 200],
      [ada, bensOwn, 'PATCH', '', { prompt: 'Neu' }, 200],
      [ada, bensOwn, 'PATCH', '', { enabled: true, title: 'Beides' }, 400],
      [ada, bensOwn, 'PATCH', '', {}, 400],
      [ada, bensOwn, 'PATCH', '', { time: '25:00' }, 400],
    ];
    for (const [who, target, method, suffix, body, status] of rows) {
      const answer = await cloud.call<Json>(
        who,
        method,
        `/api/routines/${target.id}${suffix}`,
        body,
      );
      expect([who.personId, target.id, method, suffix, body, answer.status]).toEqual([
        who.personId,
        target.id,
        method,
        suffix,
        body,
        status,
      ]);
    }
    expect(await routine(bensOwn.id)).toMatchObject({
      title: { de: 'Anders', en: 'Anders' },
      prompt: 'Neu',
      enabled: false,
      nextRunAt: null,
    });
    const adas = await cloud.events(ada);
    expect((await cloud.call(ada, 'DELETE', `/api/routines/${bensOwn.id}`)).status).toBe(200);
    expect((await cloud.call(ben, 'DELETE', `/api/routines/${bensGroup.id}`)).status).toBe(200);
    await adas.waitFor((e) => e.type === 'routine.deleted' && e.id === bensGroup.id);
    expect(adas.events.filter((e) => e.type === 'routine.deleted').map((e) => e.id)).toEqual([
      bensOwn.id,
      bensGroup.id,
    ]);
    adas.close();
    expect((await cloud.call(ada, 'DELETE', `/api/routines/${bensOwn.id}`)).status).toBe(404);
  });

  it('replan on a schedule change, empty the next run when paused and plan from now on resume', async () => {
    const made = await create(ada, { kind: 'weekly', day: 0, time: '09:30' });
    const sunday = new Intl.DateTimeFormat('en-GB', {
      timeZone: 'Europe/Berlin',
      weekday: 'long',
    }).format(Date.parse(made.nextRunAt));
    expect([sunday, localClock(Date.parse(made.nextRunAt), 'Europe/Berlin')]).toEqual([
      'Sunday',
      '09:30',
    ]);
    const changed = (
      await cloud.call<Json>(ada, 'PATCH', `/api/routines/${made.id}`, { kind: 'daily' })
    ).body.routine;
    expect(Date.parse(changed.nextRunAt) - (await cloudNow())).toBeLessThanOrEqual(86400_000);
    const paused = (
      await cloud.call<Json>(ada, 'PATCH', `/api/routines/${made.id}`, { enabled: false })
    ).body.routine;
    expect(paused).toMatchObject({ enabled: false, nextRunAt: null });
    const resumed = (
      await cloud.call<Json>(ada, 'PATCH', `/api/routines/${made.id}`, { enabled: true })
    ).body.routine;
    expect(resumed.nextRunAt).toBe(changed.nextRunAt);
    await cloud.call(ada, 'DELETE', `/api/routines/${made.id}`);
  });

  it('stop at 500 routines per workspace', async () => {
    const dora = await cloud.account('dora@example.test', 'Dora Diaz');
    const bot = (await cloud.call<Json>(dora, 'POST', '/api/bots', { name: 'Pax' })).body.bot.id;
    const seeded = Array.from({ length: 500 }, (_, i) => ({
      ...fields({ botId: bot, title: { de: `R${i}`, en: `R${i}` } }),
      id: `rt_seed_${i}`,
      chatId: 'chat_x',
      enabled: false,
      nextRunAt: null,
    }));
    await cloud.records(dora.workspaceId, 'routine', seeded);
    const full = await cloud.call<Json>(dora, 'POST', '/api/routines', fields({ botId: bot }));
    expect([full.status, full.body.error]).toEqual([409, 'limit_reached']);
  });
});

describe('routine runs', () => {
  it('run at their time: running, the notice, the answer, done', async () => {
    const made = await create(ada, { chatId: group, prompt: 'Was steht heute an?' });
    const events = await cloud.events(ben);
    await clockTo(Date.parse(made.nextRunAt) - 1500);
    const done = await events.waitFor(updated(made.id, 'done'), 15_000);
    const order = [
      events.events.findIndex(updated(made.id, 'running')),
      events.events.findIndex(
        (e) => e.type === 'message.created' && (e.message as Json).routineId === made.id,
      ),
      events.events.findIndex((e) => e.type === 'message.done' && e.text === answer),
      events.events.indexOf(done),
    ];
    expect(order.every((at, i) => at >= 0 && (i === 0 || at > order[i - 1]))).toBe(true);
    const notice = events.events[order[1]].message as Json;
    expect(notice).toMatchObject({
      chatId: group,
      author: 'system',
      kind: 'routine',
      title: { de: 'Morgen-Briefing', en: 'Morgen-Briefing' },
      prompt: 'Was steht heute an?',
    });
    const ran = (done.routine as Json).lastRunAt;
    expect(Math.abs(Date.parse(ran) - Date.parse(made.nextRunAt))).toBeLessThan(5000);
    expect(Date.parse((done.routine as Json).nextRunAt)).toBeGreaterThan(
      Date.parse(made.nextRunAt),
    );
    // The bot read the notice as the person's turn, in a group without an @name.
    const last = model.completions().at(-1)!.body as Json;
    expect(JSON.stringify(last.messages)).toContain('Was steht heute an?');
    events.close();
    await cloud.call(ada, 'DELETE', `/api/routines/${made.id}`);
  });

  it('catch up one missed daily run after a jump of three days, none of an hourly one', async () => {
    const daily = await create(ada);
    const hourly = await create(ada, { kind: 'hourly', time: '00:20' });
    const start = Date.parse(daily.nextRunAt);
    const events = await cloud.events(ada);
    // Three days and two hours past the daily time: the next one is 22 hours away.
    await clockTo(start + 3 * 86400_000 + 2 * 3600_000);
    await events.waitFor(updated(daily.id, 'done'), 15_000);
    await events.waitFor((e) => updated(hourly.id)(e) && (e.routine as Json).nextRunAt, 15_000);
    await sleep(2500);
    expect(await notices(adaChat, daily.id)).toHaveLength(1);
    expect(await notices(adaChat, hourly.id)).toHaveLength(0);
    const now = await cloudNow();
    const [d, h] = [await routine(daily.id), await routine(hourly.id)];
    expect(Date.parse(d!.nextRunAt)).toBeGreaterThan(now);
    expect(Date.parse(h!.nextRunAt)).toBeGreaterThan(now);
    expect(Date.parse(h!.nextRunAt) - now).toBeLessThanOrEqual(3600_000);
    expect(h!.lastStatus).toBeNull();
    events.close();
    for (const r of [daily, hourly]) await cloud.call(ada, 'DELETE', `/api/routines/${r.id}`);
  });

  it('never run paused and resume without catching up', async () => {
    const made = await create(ada, { kind: 'hourly', time: '00:10' });
    await cloud.call(ada, 'PATCH', `/api/routines/${made.id}`, { enabled: false });
    await clockTo((await cloudNow()) + 2 * 86400_000);
    await sleep(2000);
    const resumed = (
      await cloud.call<Json>(ada, 'PATCH', `/api/routines/${made.id}`, { enabled: true })
    ).body.routine;
    await sleep(2000);
    expect(await notices(adaChat, made.id)).toHaveLength(0);
    expect(resumed.lastStatus).toBeNull();
    expect(Date.parse(resumed.nextRunAt)).toBeGreaterThan(await cloudNow());
    await cloud.call(ada, 'DELETE', `/api/routines/${made.id}`);
  });

  it('replan every enabled routine when the workspace changes its zone', async () => {
    const on = await create(ada, { time: '07:15' });
    const off = await create(ada, { time: '07:15' });
    await cloud.call(ada, 'PATCH', `/api/routines/${off.id}`, { enabled: false });
    const events = await cloud.events(ben);
    const zone = await cloud.call(ada, 'PATCH', '/api/workspace', {
      timeZone: 'America/New_York',
    });
    expect(zone.status).toBe(200);
    const event = await events.waitFor(updated(on.id));
    const next = Date.parse((event.routine as Json).nextRunAt);
    expect(localClock(next, 'America/New_York')).toBe('07:15');
    expect((await routine(off.id))!.nextRunAt).toBeNull();
    await cloud.call(ada, 'PATCH', '/api/workspace', { timeZone: 'Europe/Berlin' });
    events.close();
    for (const r of [on, off]) await cloud.call(ada, 'DELETE', `/api/routines/${r.id}`);
  });

  it('run now once at a time, also when paused, without resuming it', async () => {
    const made = await create(ada);
    await cloud.call(ada, 'PATCH', `/api/routines/${made.id}`, { enabled: false });
    model.options.behaviour = 'slow';
    model.options.pieceDelayMs = 300;
    const events = await cloud.events(ada);
    try {
      const first = await cloud.call(ada, 'POST', `/api/routines/${made.id}/run`);
      const second = await cloud.call<Json>(ada, 'POST', `/api/routines/${made.id}/run`);
      expect([first.status, second.status, second.body.error]).toEqual([
        200,
        409,
        'already_running',
      ]);
      const done = await events.waitFor(updated(made.id, 'done'), 20_000);
      expect(done.routine).toMatchObject({ enabled: false, nextRunAt: null });
    } finally {
      model.options.behaviour = 'normal';
      events.close();
    }
    expect(await notices(adaChat, made.id)).toHaveLength(1);
    await cloud.call(ada, 'DELETE', `/api/routines/${made.id}`);
  });

  it('end failed with the note of a bot that has no key, and when the bot left the chat', async () => {
    const eve = await cloud.account('eve@example.test', 'Eve Stone');
    const created = (await cloud.call<Json>(eve, 'POST', '/api/bots', { name: 'Kiwi' })).body;
    const made = (
      await cloud.call<Json>(eve, 'POST', '/api/routines', fields({ botId: created.bot.id }))
    ).body.routine;
    const events = await cloud.events(eve);
    expect((await cloud.call(eve, 'POST', `/api/routines/${made.id}/run`)).status).toBe(200);
    await events.waitFor(updated(made.id, 'failed'), 15_000);
    const messages = (await cloud.call<Json>(eve, 'GET', `/api/chats/${made.chatId}/messages`)).body
      .messages as Json[];
    expect(messages.map((m) => m.kind).slice(-2)).toEqual(['routine', 'note']);
    expect(messages[1].text.en).toContain('has no key for Claude');
    events.close();

    const other = (await cloud.call<Json>(ada, 'POST', '/api/bots', { name: 'Otto' })).body.bot.id;
    const team = (
      await cloud.call<Json>(ada, 'POST', '/api/chats', { title: 'Zwei', bots: [other] })
    ).body.chat;
    const inTeam = await create(ada, { botId: other, chatId: team.id });
    await cloud.record(ada.workspaceId, 'chat', { ...team, members: [ada.personId] });
    const adas = await cloud.events(ada);
    expect((await cloud.call(ada, 'POST', `/api/routines/${inTeam.id}/run`)).status).toBe(200);
    await adas.waitFor(updated(inTeam.id, 'failed'), 15_000);
    const notes = (await cloud.call<Json>(ada, 'GET', `/api/chats/${team.id}/messages`)).body
      .messages as Json[];
    expect(notes.at(-1)!.text.en).toBe(
      'Otto is no longer in this chat, so the routine "Morgen-Briefing" did not run.',
    );
    adas.close();
  });
});

describe('routines across restarts', () => {
  it('run each missed time once or skip it by the rule after a restart', async () => {
    // The seeds are in the past of the real clock, which the cloud reads again after its
    // restart; until then its clock stands ten days behind, so nothing runs before it.
    const offset = (await cloud.moveClock(0)).offsetSeconds;
    await cloud.moveClock(-offset - 10 * 86400);
    const now = Date.now();
    const zone = 'Europe/Berlin';
    const hm = (at: number) => localClock(at, zone);
    const twoDaysAgo = (at: number) => new Date(at - 2 * 86400_000).toISOString();
    // A daily time three hours ahead: caught up. One 30 minutes ahead: that run covers it.
    const farAhead = now + 3 * 3600_000;
    const close = now + 30 * 60_000;
    const seed = (id: string, extra: Json) => ({
      ...fields(),
      id,
      title: { de: id, en: id },
      chatId: adaChat,
      enabled: true,
      lastRunAt: null,
      lastStatus: null,
      createdBy: ada.personId,
      ...extra,
    });
    await cloud.record(
      ada.workspaceId,
      'routine',
      seed('rt_far', { time: hm(farAhead), nextRunAt: twoDaysAgo(farAhead) }),
    );
    await cloud.record(
      ada.workspaceId,
      'routine',
      seed('rt_close', { time: hm(close), nextRunAt: twoDaysAgo(close) }),
    );
    await cloud.record(
      ada.workspaceId,
      'routine',
      seed('rt_hourly', { kind: 'hourly', time: '00:05', nextRunAt: twoDaysAgo(now) }),
    );
    await cloud.record(
      ada.workspaceId,
      'routine',
      seed('rt_paused', { enabled: false, nextRunAt: twoDaysAgo(now) }),
    );
    await cloud.restart();
    const events = await cloud.events(ada);
    await events.waitFor(updated('rt_far', 'done'), 15_000);
    await sleep(2500);
    const counts = await Promise.all(
      ['rt_far', 'rt_close', 'rt_hourly', 'rt_paused'].map(
        async (id) => (await notices(adaChat, id)).length,
      ),
    );
    expect(counts).toEqual([1, 0, 0, 0]);
    const after = await cloudNow();
    const close2 = (await routine('rt_close'))!;
    expect(Date.parse(close2.nextRunAt)).toBeGreaterThan(after);
    expect(Date.parse(close2.nextRunAt) - after).toBeLessThan(3600_000);
    expect((await routine('rt_paused'))!.nextRunAt).toBeNull();
    events.close();
    for (const id of ['rt_far', 'rt_close', 'rt_hourly', 'rt_paused']) {
      await cloud.call(ada, 'DELETE', `/api/routines/${id}`);
    }
  });

  it('mark a run a crash cut off as failed, with a note in its chat', async () => {
    const made = await create(ada);
    model.options.behaviour = 'slow';
    model.options.pieceDelayMs = 2000;
    let events: EventStream | undefined = await cloud.events(ada);
    try {
      expect((await cloud.call(ada, 'POST', `/api/routines/${made.id}/run`)).status).toBe(200);
      await events.waitFor((e) => e.type === 'message.delta', 15_000);
      events.close();
      events = undefined;
      await cloud.kill9();
      await cloud.restart();
    } finally {
      model.options.behaviour = 'normal';
      events?.close();
    }
    expect((await routine(made.id))!.lastStatus).toBe('failed');
    const messages = (await cloud.call<Json>(ada, 'GET', `/api/chats/${adaChat}/messages`)).body
      .messages as Json[];
    expect(messages.at(-1)!.text.en).toBe(
      'The routine "Morgen-Briefing" was interrupted by a restart of Murra Cloud.',
    );
    await cloud.call(ada, 'DELETE', `/api/routines/${made.id}`);
  });
});

describe('routines go along', () => {
  it('with their group, their bot and the direct chats of a member who leaves', async () => {
    const doomed = (
      await cloud.call<Json>(ada, 'POST', '/api/chats', { title: 'Kurz', bots: [botId] })
    ).body.chat.id;
    const inGroup = await create(ada, { chatId: doomed });
    const bot = (await cloud.call<Json>(ada, 'POST', '/api/bots', { name: 'Lux' })).body.bot.id;
    const ofBot = await create(ada, { botId: bot });
    const finn = await cloud.member(ada, 'finn@example.test', 'Finn Berg');
    const ofFinn = await create(finn);
    const inTeamByFinn = await create(finn, { chatId: group });
    const events = await cloud.events(ada);
    expect((await cloud.call(ada, 'DELETE', `/api/chats/${doomed}`)).status).toBe(200);
    expect((await cloud.call(ada, 'DELETE', `/api/bots/${bot}`)).status).toBe(200);
    expect((await cloud.call(ada, 'DELETE', `/api/members/${finn.personId}`)).status).toBe(200);
    await events.waitFor((e) => e.type === 'routine.deleted' && e.id === ofFinn.id);
    const gone = events.events.filter((e) => e.type === 'routine.deleted').map((e) => e.id);
    expect(gone).toEqual([inGroup.id, ofBot.id, ofFinn.id]);
    const left = (await routines()).map((r) => r.id);
    expect(left).toContain(inTeamByFinn.id);
    expect(left).not.toContain(ofFinn.id);
    events.close();
  });
});
