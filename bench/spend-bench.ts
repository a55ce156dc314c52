// Figures of the spend month with 100,000 uses booked this month across 200 bots and 20 models.
// (1) GET /api/spend as the owner, time to the last byte over one kept-alive connection, beside
// GET /api/orvex-ai on the same cloud as the floor. (2) The limit check the cloud runs before each
// reply (the workspace's zone, its limit and the month's running total), run by sqlite3 on a copy of the
// database, beside the same statements for an empty month. Run by bench/spend.sh; it reports
// figures and never fails on them.
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import http from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { TestCloud, type Account } from '../tests/support/cloud';
import { report } from './support/table';

const USES = 100_000;
const BOTS = 200;
const MODELS = 20;
const WARM = 30;
const HTTP_RUNS = 300;
const CHECK_WARM = 50;
const CHECK_RUNS = 1000;
const EMPTY_MONTH = '1999-01';

function quantile(sorted: number[], q: number): number {
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? NaN;
}

function figures(samples: number[]): { median: number; p99: number } {
  const sorted = [...samples].sort((a, b) => a - b);
  return { median: quantile(sorted, 0.5), p99: quantile(sorted, 0.99) };
}

function sql(text: string): string {
  return `'${text.replaceAll("'", "''")}'`;
}

/** The time from sending a GET to its last byte, in ms; throws on anything but 200. */
function timedGet(agent: http.Agent, port: number, owner: Account, route: string): Promise<number> {
  return new Promise((resolve, reject) => {
    const start = process.hrtime.bigint();
    const request = http.get(
      {
        host: '127.0.0.1',
        port,
        path: route,
        agent,
        headers: { authorization: `Bearer ${owner.token}`, 'x-workspace-id': owner.workspaceId },
      },
      (response) => {
        response.on('data', () => {});
        response.on('end', () => {
          const ms = Number(process.hrtime.bigint() - start) / 1e6;
          if (response.statusCode !== 200) reject(new Error(`${route}: ${response.statusCode}`));
          else resolve(ms);
        });
      },
    );
    request.on('error', reject);
  });
}

function seedStatements(workspaceId: string, month: string, bots: string[]): string {
  const lines = ['BEGIN;'];
  const start = Date.now() - 86400_000;
  for (let i = 0; i < USES; i++) {
    const bot = i % BOTS;
    const model = i % MODELS;
    const input = 500 + ((i * 37) % 4000);
    const output = 100 + ((i * 53) % 1500);
    const eur = (input * (1 + model) + output * 5 * (1 + model)) / 1e6;
    lines.push(
      'INSERT INTO ai_usage (workspace_id, month, bot_id, bot_name, provider, model,' +
        ' input_tokens, output_tokens, eur, at) VALUES (' +
        `${sql(workspaceId)}, ${sql(month)}, ${sql(bots[bot])}, 'Bot${bot}', 'anthropic',` +
        ` 'claude-bench-${model}', ${input}, ${output}, ${eur}, ${start + i});`,
    );
  }
  lines.push('COMMIT;');
  return lines.join('\n') + '\n';
}

function sqlite(database: string, input: string): string {
  const run = spawnSync('sqlite3', [database], { input, encoding: 'utf8', maxBuffer: 1 << 28 });
  if (run.status !== 0) throw new Error(`sqlite3: ${run.stderr}`);
  return run.stdout;
}

async function httpFigures(cloud: TestCloud, owner: Account) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  try {
    for (let i = 0; i < WARM; i++) {
      await timedGet(agent, cloud.port, owner, '/api/spend');
      await timedGet(agent, cloud.port, owner, '/api/orvex-ai');
    }
    const spend: number[] = [];
    const floor: number[] = [];
    // Alternated, so both see the same load of this shared machine.
    for (let i = 0; i < HTTP_RUNS; i++) {
      spend.push(await timedGet(agent, cloud.port, owner, '/api/spend'));
      floor.push(await timedGet(agent, cloud.port, owner, '/api/orvex-ai'));
    }
    return { spend: figures(spend), floor: figures(floor) };
  } finally {
    agent.destroy();
  }
}

/**
 * Runs the check's statements `CHECK_RUNS` times for this month and for an empty one, alternated,
 * in one sqlite3 process with its timer on. Per check: the wall time (the shell prints it in whole
 * ms) and the process's CPU time (in µs), each summed over the check's three statements.
 */
function checkFigures(database: string, workspaceId: string, month: string) {
  const statements = (m: string) =>
    [
      `SELECT time_zone FROM workspaces WHERE id = ${sql(workspaceId)};`,
      `SELECT ai_limit_eur FROM workspaces WHERE id = ${sql(workspaceId)};`,
      `SELECT eur FROM ai_usage_months WHERE workspace_id = ${sql(workspaceId)}` +
        ` AND month = ${sql(m)};`,
    ].join('\n');
  const script = ['.timer on'];
  const total = CHECK_WARM + CHECK_RUNS;
  for (let i = 0; i < total; i++) script.push(statements(month), statements(EMPTY_MONTH));
  const timings = [
    ...sqlite(database, script.join('\n') + '\n').matchAll(
      /Run Time: real ([\d.]+) user ([\d.]+) sys ([\d.]+)/g,
    ),
  ].map((m) => ({ real: Number(m[1]) * 1000, cpu: (Number(m[2]) + Number(m[3])) * 1000 }));
  if (timings.length !== total * 6) throw new Error(`sqlite3 timed ${timings.length} statements`);
  const sums = {
    real: [] as number[],
    cpu: [] as number[],
    floorReal: [] as number[],
    floorCpu: [] as number[],
  };
  for (let i = CHECK_WARM; i < total; i++) {
    const at = i * 6;
    const check = timings.slice(at, at + 3);
    const empty = timings.slice(at + 3, at + 6);
    sums.real.push(check.reduce((s, t) => s + t.real, 0));
    sums.cpu.push(check.reduce((s, t) => s + t.cpu, 0));
    sums.floorReal.push(empty.reduce((s, t) => s + t.real, 0));
    sums.floorCpu.push(empty.reduce((s, t) => s + t.cpu, 0));
  }
  return {
    real: figures(sums.real),
    cpu: figures(sums.cpu),
    floorReal: figures(sums.floorReal),
    floorCpu: figures(sums.floorCpu),
  };
}

function ms(value: number): string {
  return value < 1 ? value.toFixed(3) : value.toFixed(2);
}

/** One figure (the median) in the benchmark table, its p99s beside it in the printed line. */
function line(
  name: string,
  f: { median: number; p99: number },
  floor: { median: number; p99: number },
  goal: string,
) {
  report({
    name,
    figure: `${ms(f.median)} ms`,
    goal,
    floor: `${ms(floor.median)} ms`,
    note: `[median; p99 ${ms(f.p99)} ms, floor p99 ${ms(floor.p99)} ms]`,
  });
}

async function main() {
  const cloud = await TestCloud.start();
  const copy = mkdtempSync(path.join(tmpdir(), 'spend-bench-'));
  try {
    const owner = await cloud.account('spend@bench.test', 'Spend Bench');
    const bots: string[] = [];
    for (let b = 0; b < BOTS; b++) {
      const made = await cloud.call<{ bot: { id: string } }>(owner, 'POST', '/api/bots', {
        name: `Bot${b}`,
      });
      if (made.status !== 200 && made.status !== 201) {
        throw new Error(`POST /api/bots: ${made.status} ${JSON.stringify(made.body)}`);
      }
      bots.push(made.body.bot.id);
    }
    const before = await cloud.call<{ month: string }>(owner, 'GET', '/api/spend');
    const month = before.body.month;

    await cloud.stop();
    const database = path.join(cloud.dataDir, 'murra-cloud.db');
    const seedStart = Date.now();
    sqlite(database, seedStatements(owner.workspaceId, month, bots));
    const seedMs = Date.now() - seedStart;
    await cloud.restart();
    const limit = await cloud.call(owner, 'PATCH', '/api/workspace', { aiLimitEur: 100000 });
    if (limit.status !== 200) throw new Error(`PATCH /api/workspace: ${limit.status}`);

    const answer = await cloud.call<{
      month: string;
      eur: number;
      bots: unknown[];
      models: unknown[];
    }>(owner, 'GET', '/api/spend');
    const bytes = JSON.stringify(answer.body).length;
    console.log(
      `seeded ${USES} uses in month ${month} in one sqlite3 transaction (${(seedMs / 1000).toFixed(1)} s);` +
        ` the answer: ${answer.body.bots.length} bots, ${answer.body.models.length} models,` +
        ` ${answer.body.eur.toFixed(2)} €, ${bytes} bytes`,
    );

    const served = await httpFigures(cloud, owner);
    line(
      `spend: GET /api/spend (${HTTP_RUNS} runs, floor GET /api/orvex-ai)`,
      served.spend,
      served.floor,
      '50 ms',
    );

    await cloud.stop();
    const copied = path.join(copy, 'murra-cloud.db');
    copyFileSync(database, copied);
    for (const side of ['-wal', '-shm']) {
      if (existsSync(database + side)) copyFileSync(database + side, copied + side);
    }
    const check = checkFigures(copied, owner.workspaceId, month);
    const label = `spend: limit check per reply (${CHECK_RUNS} runs, floor: an empty month)`;
    line(`${label}, wall time in whole ms`, check.real, check.floorReal, '2 ms');
    line(`${label}, sqlite3 CPU time`, check.cpu, check.floorCpu, '2 ms');
  } finally {
    await cloud.dispose();
    rmSync(copy, { recursive: true, force: true });
  }
}

await main();
