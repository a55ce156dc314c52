// The Orvex Murra runner: connects this computer to Murra Cloud and runs the bots' commands in
// its work folder. One file, Node.js 22 built-ins only. Started in the runner container (as
// root, commands as user "bot") or directly as a script (commands as the person who started it).
//
//   MURRA_URL=http://127.0.0.1:8787 MURRA_RUNNER_TOKEN=mrr_… node runner.mjs
//
// Exit status: 2 when it cannot start (Node.js too old, no well-formed key), 3 when the service
// refused the key or told it to stop. In a container it idles instead of exiting, so the
// restart policy does not start it again and again.
import { Buffer } from 'node:buffer';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { StringDecoder } from 'node:string_decoder';

const VERSION = '1.0.0';
const MAX_BACKOFF_MS = 30_000;
const PING_MS = 20_000;
const SILENCE_MS = 45_000; // the service sends a keep-alive every 15 s
const OUTPUT_PIECE = 64 * 1024;

function say(text) {
  process.stderr.write(`murra-runner: ${text}\n`);
}

const nodeMajor = Number(process.versions.node.split('.')[0]);
if (!(nodeMajor >= 22)) {
  say(`Node.js 22 or newer is needed; this is Node.js ${process.versions.node}.`);
  process.exit(2);
}

const key = process.env.MURRA_RUNNER_TOKEN ?? '';
// The key stays out of every command's environment.
delete process.env.MURRA_RUNNER_TOKEN;
if (!/^mrr_[A-Za-z0-9_-]{43}$/.test(key)) {
  say('MURRA_RUNNER_TOKEN is missing or is not a runner key. Create a new key in Orvex Murra.');
  process.exit(2);
}

const baseUrl = (process.env.MURRA_URL || 'http://127.0.0.1:8787').replace(/\/+$/, '');
try {
  const parsed = new URL(baseUrl);
  if (parsed.protocol !== 'http:' && parsed.protocol !== 'https:') throw new Error('scheme');
} catch {
  say('MURRA_URL must be an http or https address.');
  process.exit(2);
}

const inContainer = process.env.MURRA_IN_CONTAINER === '1';
const workDir = path.resolve(
  process.env.MURRA_WORK_DIR || (inContainer ? '/work' : './murra-work'),
);
fs.mkdirSync(workDir, { recursive: true });

// In the container the runner is root and commands run as "bot"; as a script, as this user.
function commandUser() {
  if (!inContainer || process.getuid?.() !== 0) return {};
  for (const line of fs.readFileSync('/etc/passwd', 'utf8').split('\n')) {
    const [name, , uid, gid, , home] = line.split(':');
    if (name === 'bot') return { uid: Number(uid), gid: Number(gid), home };
  }
  say('user "bot" is missing; commands cannot run.');
  return { missing: true };
}
const user = commandUser();

const authHeaders = { authorization: `Bearer ${key}` };
const jobs = new Map(); // jobId -> { child, reason }
let ending = false;

class Refused extends Error {}

async function post(pathname, body) {
  const response = await fetch(baseUrl + pathname, {
    method: 'POST',
    headers: { ...authHeaders, 'content-type': 'application/json' },
    body: JSON.stringify(body),
  });
  await response.arrayBuffer().catch(() => undefined);
  if (response.status === 401) throw new Refused('The service refused the runner key.');
  return response.status;
}

function killGroup(child) {
  try {
    process.kill(-child.pid, 'SIGKILL');
  } catch {
    // already gone
  }
}

function endAllJobs(reason) {
  for (const job of jobs.values()) {
    job.reason = reason;
    killGroup(job.child);
  }
}

// Output of one job goes out in order, one request at a time, in pieces the service accepts.
function outputSender(jobId) {
  let pending = [];
  let chain = Promise.resolve();
  const flush = () => {
    const pieces = pending;
    pending = [];
    for (const [stream, text] of pieces) {
      for (let at = 0; at < text.length; at += OUTPUT_PIECE) {
        const data = text.slice(at, at + OUTPUT_PIECE);
        chain = chain.then(() =>
          post(`/runner/jobs/${jobId}/output`, { stream, data }).catch(() => undefined),
        );
      }
    }
  };
  return {
    push(stream, text) {
      if (!text) return;
      const last = pending[pending.length - 1];
      if (last && last[0] === stream) last[1] += text;
      else pending.push([stream, text]);
      queueMicrotask(flush);
    },
    drained() {
      flush();
      return chain;
    },
  };
}

function runJob({ jobId, command, timeoutSeconds, env }) {
  if (typeof jobId !== 'string' || typeof command !== 'string') return;
  if (user.missing) {
    post(`/runner/jobs/${jobId}/done`, { exitCode: null, error: 'no_user' }).catch(() => undefined);
    return;
  }
  const childEnv = { ...process.env, ...(env && typeof env === 'object' ? env : {}) };
  if (user.home) childEnv.HOME = user.home;
  const child = spawn('sh', ['-c', command], {
    cwd: workDir,
    env: childEnv,
    detached: true, // its own process group, killed whole
    stdio: ['ignore', 'pipe', 'pipe'],
    ...(user.uid !== undefined ? { uid: user.uid, gid: user.gid } : {}),
  });
  const job = { child, reason: '' };
  jobs.set(jobId, job);
  const sender = outputSender(jobId);
  for (const stream of ['stdout', 'stderr']) {
    const decoder = new StringDecoder('utf8');
    child[stream].on('data', (bytes) => sender.push(stream, decoder.write(bytes)));
    child[stream].on('end', () => sender.push(stream, decoder.end()));
  }
  const seconds = Number(timeoutSeconds) > 0 ? Number(timeoutSeconds) : 600;
  const timer = setTimeout(() => {
    job.reason = 'timeout';
    killGroup(child);
  }, seconds * 1000);
  let finished = false;
  const finish = async (exitCode, error) => {
    if (finished) return;
    finished = true;
    clearTimeout(timer);
    jobs.delete(jobId);
    // A background child the command left behind must not outlive it holding its output.
    killGroup(child);
    await sender.drained();
    await post(`/runner/jobs/${jobId}/done`, { exitCode, error }).catch(() => undefined);
  };
  child.on('error', () => finish(null, 'spawn_failed'));
  child.on('exit', (code) => {
    // Give the pipes a moment to deliver the last output, then finish either way.
    const settle = setTimeout(() => finish(job.reason ? null : code, job.reason), 300);
    child.on('close', () => {
      clearTimeout(settle);
      finish(job.reason ? null : code, job.reason);
    });
  });
}

// File reads and writes run in a child process as the commands' user (never the root runner),
// confined to the work folder. It reads one JSON request on stdin and answers one on stdout.
// Kept as a function so it travels with this one file; it runs as `node -e`.
function fileWorker() {
  // Node.js before 22.3 lacks getBuiltinModule; its `-e` scripts have require instead.
  const load = process.getBuiltinModule ?? globalThis.require;
  const fs = load('node:fs');
  const path = load('node:path');
  const { Buffer } = load('node:buffer');
  const READ_MAX = 256 * 1024;
  const WRITE_MAX = 1024 * 1024;
  const { O_RDONLY, O_WRONLY, O_CREAT, O_NOFOLLOW, O_NONBLOCK } = fs.constants;

  class Refusal extends Error {}
  const fail = (code) => {
    throw new Refusal(code);
  };
  const codeOf = (error) => {
    if (error instanceof Refusal) return error.message;
    const codes = {
      ENOENT: 'not_found',
      ENOTDIR: 'not_found',
      ELOOP: 'link',
      EACCES: 'permission_denied',
      EPERM: 'permission_denied',
      EISDIR: 'not_a_file',
      ENXIO: 'not_a_file',
    };
    return codes[error?.code] ?? 'failed';
  };
  const inside = (root, real) => real === root || real.startsWith(root + path.sep);

  // The path the bot named, inside the real work folder (never the folder itself).
  function target(root, base, wanted) {
    let full = path.resolve(root, wanted);
    if (path.isAbsolute(wanted) && inside(base, path.resolve(wanted))) {
      full = path.join(root, path.relative(base, path.resolve(wanted)));
    }
    if (!inside(root, full) || full === root) fail('outside_work_folder');
    return full;
  }
  // Whatever raced the checks, the file actually opened must lie inside the work folder.
  function checkOpened(root, fd) {
    if (!inside(root, fs.readlinkSync(`/proc/self/fd/${fd}`))) fail('outside_work_folder');
    if (!fs.fstatSync(fd).isFile()) fail('not_a_file');
  }
  function realFolder(root, folder) {
    const real = fs.realpathSync(folder);
    if (!inside(root, real)) fail('outside_work_folder');
    return real;
  }

  function read(root, full) {
    const folder = realFolder(root, path.dirname(full));
    const fd = fs.openSync(
      path.join(folder, path.basename(full)),
      O_RDONLY | O_NOFOLLOW | O_NONBLOCK,
    );
    try {
      checkOpened(root, fd);
      const size = fs.fstatSync(fd).size;
      const buffer = Buffer.alloc(READ_MAX);
      let length = 0;
      for (let n = 1; n > 0 && length < READ_MAX; length += n) {
        n = fs.readSync(fd, buffer, length, READ_MAX - length, null);
      }
      const bytes = buffer.subarray(0, length);
      const truncated = size > length;
      let content;
      try {
        // A cut file may end inside a character; that last piece is dropped, not refused.
        content = new TextDecoder('utf-8', { fatal: true }).decode(bytes, { stream: truncated });
      } catch {
        fail('binary');
      }
      // Control characters other than tab, line breaks, backspace and escape (colours) mean
      // binary data; they would also swell the answer past what the service takes.
      // eslint-disable-next-line no-control-regex
      if (/[\x00-\x07\x0b\x0e-\x1a\x1c-\x1f]/.test(content)) fail('binary');
      return { content, size, truncated };
    } finally {
      fs.closeSync(fd);
    }
  }

  function write(root, full, text) {
    const content = Buffer.from(typeof text === 'string' ? text : '', 'utf8');
    if (content.length > WRITE_MAX) fail('too_large');
    // The deepest folder that exists must lie inside; the missing ones are made below it.
    const missing = [];
    let existing = path.dirname(full);
    for (;;) {
      try {
        fs.lstatSync(existing);
        break;
      } catch (error) {
        if (error?.code !== 'ENOENT') throw error;
        missing.unshift(path.basename(existing));
        existing = path.dirname(existing);
      }
    }
    let folder = realFolder(root, existing);
    for (const name of missing) {
      folder = path.join(folder, name);
      fs.mkdirSync(folder);
    }
    const fd = fs.openSync(
      path.join(folder, path.basename(full)),
      O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK,
      0o644,
    );
    try {
      checkOpened(root, fd);
      fs.ftruncateSync(fd, 0);
      for (let at = 0; at < content.length;) {
        at += fs.writeSync(fd, content, at, content.length - at);
      }
      return { bytes: content.length };
    } finally {
      fs.closeSync(fd);
    }
  }

  const chunks = [];
  process.stdin.on('data', (chunk) => chunks.push(chunk));
  process.stdin.on('end', () => {
    let answer;
    try {
      const request = JSON.parse(Buffer.concat(chunks).toString('utf8'));
      if (typeof request.path !== 'string' || request.path === '') fail('not_found');
      const root = fs.realpathSync(request.root);
      const full = target(root, request.base, request.path);
      answer = request.op === 'write' ? write(root, full, request.content) : read(root, full);
    } catch (error) {
      answer = { error: codeOf(error) };
    }
    process.stdout.write(JSON.stringify(answer));
  });
}

const FILE_SECONDS = 20;

function fileJob({ type, jobId, path: wanted, content }) {
  if (typeof jobId !== 'string') return;
  const finish = (body) => post(`/runner/jobs/${jobId}/done`, body).catch(() => undefined);
  if (user.missing) {
    finish({ exitCode: null, error: 'no_user' });
    return;
  }
  const child = spawn(process.execPath, ['-e', `(${fileWorker.toString()})()`], {
    cwd: workDir,
    env: { PATH: process.env.PATH ?? '/usr/bin:/bin' },
    stdio: ['pipe', 'pipe', 'ignore'],
    ...(user.uid !== undefined ? { uid: user.uid, gid: user.gid } : {}),
  });
  const timer = setTimeout(() => child.kill('SIGKILL'), FILE_SECONDS * 1000);
  const out = [];
  child.stdout.on('data', (bytes) => out.push(bytes));
  child.on('error', () => undefined);
  child.on('close', () => {
    clearTimeout(timer);
    let answer;
    try {
      answer = JSON.parse(Buffer.concat(out).toString('utf8'));
    } catch {
      answer = { error: 'failed' };
    }
    if (answer.error) finish({ exitCode: null, error: String(answer.error) });
    else finish({ exitCode: 0, error: '', result: answer });
  });
  child.stdin.on('error', () => undefined);
  child.stdin.end(
    JSON.stringify({ op: type, root: workDir, base: workDir, path: wanted, content }),
  );
}

// ---- Browser ------------------------------------------------------------------------------
// Debian's Chromium, headless, driven over the DevTools pipe (fds 3 and 4, NUL-terminated JSON).
// Started on the first browser request, so an idle runner costs no browser. After each action
// and each settled navigation a JPEG of the 1280 × 800 page goes to the service.
const PAGE_WIDTH = 1280;
const PAGE_HEIGHT = 800;
const LOAD_WAIT_MS = 10_000; // the service gives an action 20 s in all
const SETTLE_MS = 250;
const READ_TEXT_MAX = 20_000;

function findBrowser() {
  const named = process.env.MURRA_BROWSER;
  const candidates = named
    ? [named]
    : (process.env.PATH ?? '/usr/bin:/bin')
        .split(':')
        .filter(Boolean)
        .map((dir) => path.join(dir, 'chromium'));
  for (const file of candidates) {
    try {
      fs.accessSync(file, fs.constants.X_OK);
      if (fs.statSync(file).isFile()) return file;
    } catch {
      // not here
    }
  }
  return null;
}
const browserProgram = findBrowser();

class BrowserFailure extends Error {}

// One Chromium with one page, its DevTools session and the pending calls.
class Browser {
  constructor() {
    this.child = null;
    this.profile = '';
    this.nextId = 1;
    this.pending = new Map(); // id -> { resolve, reject }
    this.waiters = new Set(); // (method, params) => void, for page events
    this.session = '';
    this.onIdleLoad = null;
  }

  async start() {
    this.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'murra-browser-'));
    if (user.uid !== undefined) fs.chownSync(this.profile, user.uid, user.gid);
    const args = [
      '--headless',
      '--remote-debugging-pipe',
      `--user-data-dir=${this.profile}`,
      `--window-size=${PAGE_WIDTH},${PAGE_HEIGHT}`,
      '--disable-gpu',
      '--no-first-run',
      '--no-default-browser-check',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--hide-scrollbars',
      '--mute-audio',
      // Chromium refuses to run as root with its sandbox, and a container has no room for it.
      ...(inContainer || process.getuid?.() === 0 ? ['--no-sandbox'] : []),
      'about:blank',
    ];
    const env = { ...process.env };
    if (user.home) env.HOME = user.home;
    const child = spawn(browserProgram, args, {
      env,
      detached: true, // its own process group: renderers end with it
      stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'],
      ...(user.uid !== undefined ? { uid: user.uid, gid: user.gid } : {}),
    });
    this.child = child;
    const gone = new Promise((_, reject) => {
      child.on('error', () => reject(new BrowserFailure('browser_failed')));
      child.on('exit', () => reject(new BrowserFailure('browser_failed')));
    });
    gone.catch(() => undefined);
    child.on('exit', () => {
      if (this.child === child) this.closed();
    });
    child.stdio[3].on('error', () => undefined);
    let buffer = Buffer.alloc(0);
    child.stdio[4].on('data', (bytes) => {
      buffer = Buffer.concat([buffer, bytes]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        const text = buffer.subarray(0, end).toString('utf8');
        buffer = buffer.subarray(end + 1);
        try {
          this.received(JSON.parse(text));
        } catch {
          // not a message
        }
      }
    });
    const ready = (async () => {
      const { targetInfos } = await this.call('Target.getTargets');
      const page = targetInfos.find((t) => t.type === 'page');
      const target = page
        ? page.targetId
        : (await this.call('Target.createTarget', { url: 'about:blank' })).targetId;
      const { sessionId } = await this.call('Target.attachToTarget', {
        targetId: target,
        flatten: true,
      });
      this.session = sessionId;
      await this.page('Page.enable');
      await this.page('Page.setLifecycleEventsEnabled', { enabled: true });
      await this.page('Emulation.setDeviceMetricsOverride', {
        width: PAGE_WIDTH,
        height: PAGE_HEIGHT,
        deviceScaleFactor: 1,
        mobile: false,
      });
    })();
    await Promise.race([ready, gone]);
  }

  received(message) {
    if (message.id !== undefined) {
      const call = this.pending.get(message.id);
      if (!call) return;
      this.pending.delete(message.id);
      if (message.error) call.reject(new BrowserFailure(message.error.message ?? 'failed'));
      else call.resolve(message.result ?? {});
      return;
    }
    if (message.sessionId !== this.session) return;
    for (const waiter of [...this.waiters]) waiter(message.method, message.params ?? {});
    if (message.method === 'Page.loadEventFired' && this.onIdleLoad) this.onIdleLoad();
  }

  call(method, params = {}, sessionId = undefined) {
    if (!this.child) return Promise.reject(new BrowserFailure('browser_failed'));
    const id = this.nextId++;
    const message = { id, method, params, ...(sessionId ? { sessionId } : {}) };
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.child.stdio[3].write(`${JSON.stringify(message)}\0`);
    });
  }

  page(method, params = {}) {
    return this.call(method, params, this.session);
  }

  // Resolves with true once `method` arrives (and `test` holds), false after `ms`.
  waitFor(method, ms, test = () => true) {
    return new Promise((resolve) => {
      const waiter = (name, params) => {
        if (name !== method || !test(params)) return;
        this.waiters.delete(waiter);
        clearTimeout(timer);
        resolve(true);
      };
      const timer = setTimeout(() => {
        this.waiters.delete(waiter);
        resolve(false);
      }, ms);
      this.waiters.add(waiter);
    });
  }

  // Runs `act`; when it starts a navigation of the page, waits for the page's load.
  async settled(act) {
    let navigating = false;
    const started = (name) => {
      if (name === 'Page.frameStartedLoading' || name === 'Page.frameRequestedNavigation') {
        navigating = true;
      }
    };
    this.waiters.add(started);
    const loaded = this.waitFor('Page.loadEventFired', LOAD_WAIT_MS);
    try {
      await act();
      await new Promise((resolve) => setTimeout(resolve, SETTLE_MS));
    } finally {
      this.waiters.delete(started);
    }
    if (navigating) await loaded;
  }

  async evaluate(expression) {
    const { result, exceptionDetails } = await this.page('Runtime.evaluate', {
      expression,
      returnByValue: true,
    });
    if (exceptionDetails) throw new BrowserFailure('script_failed');
    return result?.value;
  }

  async where() {
    const value = await this.evaluate('({ url: location.href, title: document.title })');
    return { url: String(value?.url ?? ''), title: String(value?.title ?? '') };
  }

  async picture() {
    const { data } = await this.page('Page.captureScreenshot', { format: 'jpeg', quality: 70 });
    return Buffer.from(data, 'base64');
  }

  closed() {
    const child = this.child;
    this.child = null;
    this.session = '';
    for (const call of this.pending.values()) call.reject(new BrowserFailure('browser_failed'));
    this.pending.clear();
    if (child) {
      try {
        process.kill(-child.pid, 'SIGKILL');
      } catch {
        // already gone
      }
    }
    if (this.profile) fs.rmSync(this.profile, { recursive: true, force: true });
    this.profile = '';
  }
}

let browser = null;
let browserQueue = Promise.resolve();

async function openBrowser() {
  if (browser?.child) return browser;
  browser?.closed();
  const fresh = new Browser();
  browser = fresh;
  try {
    await fresh.start();
  } catch (error) {
    fresh.closed();
    throw error;
  }
  // A page that loads on its own (a redirect, a late script) is shown once it settled.
  let timer = null;
  fresh.onIdleLoad = () => {
    if (fresh.busy) return;
    clearTimeout(timer);
    timer = setTimeout(() => {
      if (fresh.busy || !fresh.child) return;
      void postFrame(fresh, '').catch(() => undefined);
    }, SETTLE_MS);
  };
  return fresh;
}

function endBrowser() {
  browser?.closed();
  browser = null;
}

async function postFrame(page, jobId) {
  const [jpeg, where] = [await page.picture(), await page.where()];
  const response = await fetch(`${baseUrl}/runner/frame`, {
    method: 'POST',
    headers: {
      ...authHeaders,
      'content-type': 'image/jpeg',
      'x-murra-job': jobId,
      'x-murra-url': encodeURIComponent(where.url),
      'x-murra-title': encodeURIComponent(where.title.slice(0, 300)),
    },
    body: jpeg,
  });
  await response.arrayBuffer().catch(() => undefined);
  return where;
}

const KEYS = {
  Enter: { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' },
  Tab: { key: 'Tab', code: 'Tab', windowsVirtualKeyCode: 9 },
};

// What a bot reads of the page: its text and the things it can click, with their centres.
const READ_SCRIPT = `(() => {
  const items = [];
  const seen = new Set();
  for (const el of document.querySelectorAll('a[href], button, input, textarea, select, [role=button], [onclick]')) {
    const box = el.getBoundingClientRect();
    if (box.width < 1 || box.height < 1 || box.bottom < 0 || box.top > innerHeight) continue;
    const x = Math.round(box.left + box.width / 2);
    const y = Math.round(box.top + box.height / 2);
    if (x < 0 || x >= innerWidth || seen.has(x + ',' + y)) continue;
    seen.add(x + ',' + y);
    const label = (el.innerText || el.value || el.placeholder || el.getAttribute('aria-label') || el.name || '').trim().replace(/\\s+/g, ' ').slice(0, 80);
    const kind = el.tagName.toLowerCase() + (el.type ? ':' + el.type : '');
    items.push({ kind, label, x, y });
    if (items.length >= 100) break;
  }
  return { text: (document.body ? document.body.innerText : '').slice(0, ${READ_TEXT_MAX}), items };
})()`;

async function browserAction(page, message) {
  const input = (params) => page.page('Input.dispatchMouseEvent', params);
  switch (message.action) {
    case 'open': {
      let failed = '';
      await page.settled(async () => {
        const answer = await page.page('Page.navigate', { url: String(message.url) });
        failed = answer.errorText ?? '';
      });
      return failed ? { error: 'navigation_failed', detail: failed } : {};
    }
    case 'click': {
      const at = { x: Number(message.x), y: Number(message.y) };
      await page.settled(async () => {
        await input({ type: 'mouseMoved', ...at });
        await input({ type: 'mousePressed', ...at, button: 'left', clickCount: 1 });
        await input({ type: 'mouseReleased', ...at, button: 'left', clickCount: 1 });
      });
      return {};
    }
    case 'type':
      await page.settled(() => page.page('Input.insertText', { text: String(message.text) }));
      return {};
    case 'key': {
      const key = KEYS[message.key];
      if (!key) return { error: 'invalid_action' };
      await page.settled(async () => {
        await page.page('Input.dispatchKeyEvent', { type: 'keyDown', ...key });
        await page.page('Input.dispatchKeyEvent', { type: 'keyUp', ...key, text: undefined });
      });
      return {};
    }
    case 'scroll':
      await page.settled(() =>
        input({
          type: 'mouseWheel',
          x: PAGE_WIDTH / 2,
          y: PAGE_HEIGHT / 2,
          deltaX: 0,
          deltaY: Number(message.dy) || 0,
        }),
      );
      return {};
    case 'back': {
      const { currentIndex, entries } = await page.page('Page.getNavigationHistory');
      if (currentIndex < 1) return {};
      await page.settled(() =>
        page.page('Page.navigateToHistoryEntry', { entryId: entries[currentIndex - 1].id }),
      );
      return {};
    }
    case 'read':
      return { read: (await page.evaluate(READ_SCRIPT)) ?? { text: '', items: [] } };
    default:
      return { error: 'invalid_action' };
  }
}

// One browser request from the service, after the ones before it. Its picture goes out before
// its end, so the service answers the action with the new frame.
function browserJob(message) {
  const jobId = message.jobId;
  if (typeof jobId !== 'string') return;
  const finish = (body) => post(`/runner/jobs/${jobId}/done`, body).catch(() => undefined);
  browserQueue = browserQueue.then(async () => {
    if (!browserProgram) {
      await finish({ exitCode: null, error: 'no_browser' });
      return;
    }
    let page = null;
    try {
      page = await openBrowser();
      page.busy = true;
      const outcome = await browserAction(page, message);
      const where = await postFrame(page, jobId);
      const { error, detail, read } = outcome;
      const result = { url: where.url, title: where.title, ...(read ? read : {}) };
      if (detail) result.detail = detail;
      await finish(error ? { exitCode: null, error, result } : { exitCode: 0, error: '', result });
    } catch (error) {
      // A browser that broke is started afresh by the next request.
      if (!page?.child || error?.message === 'browser_failed') endBrowser();
      await finish({ exitCode: null, error: 'browser_failed' });
    } finally {
      if (page) page.busy = false;
    }
  });
  browserQueue = browserQueue.catch(() => undefined);
}
// ---- end of browser ---------------------------------------------------------------------------

function handle(message) {
  switch (message.type) {
    case 'run':
      runJob(message);
      return null;
    case 'read':
    case 'write':
      fileJob(message);
      return null;
    case 'browser':
      browserJob(message);
      return null;
    case 'cancel': {
      const job = jobs.get(message.jobId);
      if (job) {
        job.reason = 'cancelled';
        killGroup(job.child);
      }
      return null;
    }
    case 'stop':
      return message.reason === 'replaced'
        ? 'Another runner connected with this key; this one stops.'
        : 'The key of this runner was replaced or its computer was removed; the runner stops.';
    default:
      if (typeof message.jobId === 'string') {
        post(`/runner/jobs/${message.jobId}/done`, {
          exitCode: null,
          error: 'not_supported',
        }).catch(() => undefined);
      }
      return null;
  }
}

function hello() {
  return post('/runner/hello', {
    host: os.hostname(),
    os: `${os.type()} ${os.release()}`,
    docker: inContainer,
    version: VERSION,
    cpu: os.availableParallelism(),
    ram: `${Math.round(os.totalmem() / 2 ** 30)} GB`,
    browser: browserProgram !== null,
  });
}

// One connection: hello, then the work stream until it ends. Answers why the runner must stop,
// or nothing when it should connect again.
async function connectOnce(onConnected) {
  const status = await hello();
  if (status >= 300) throw new Error(`hello answered ${status}`);
  const abort = new AbortController();
  const response = await fetch(`${baseUrl}/runner/work`, {
    headers: authHeaders,
    signal: abort.signal,
  });
  if (response.status === 401) throw new Refused('The service refused the runner key.');
  if (response.status !== 200 || !response.body)
    throw new Error(`work answered ${response.status}`);
  onConnected();
  let silence = setTimeout(() => abort.abort(), SILENCE_MS);
  const ping = setInterval(() => {
    post('/runner/ping', {}).catch((error) => {
      if (error instanceof Refused) abort.abort();
    });
  }, PING_MS);
  const decoder = new TextDecoder();
  let buffer = '';
  try {
    for await (const bytes of response.body) {
      clearTimeout(silence);
      silence = setTimeout(() => abort.abort(), SILENCE_MS);
      buffer += decoder.decode(bytes, { stream: true });
      let end;
      while ((end = buffer.indexOf('\n\n')) >= 0) {
        const lines = buffer.slice(0, end).split('\n');
        buffer = buffer.slice(end + 2);
        if (lines.find((l) => l.startsWith('event: '))?.slice(7) !== 'runner') continue;
        const data = lines
          .filter((l) => l.startsWith('data: '))
          .map((l) => l.slice(6))
          .join('\n');
        let message;
        try {
          message = JSON.parse(data);
        } catch {
          continue;
        }
        const stopWhy = handle(message);
        if (stopWhy) return stopWhy;
      }
    }
  } catch (error) {
    if (!abort.signal.aborted) throw error;
  } finally {
    clearTimeout(silence);
    clearInterval(ping);
    abort.abort();
  }
  return null;
}

function stopForGood(why) {
  ending = true;
  endAllJobs('stopped');
  endBrowser();
  say(why);
  if (!inContainer) setTimeout(() => process.exit(3), 100);
  // In a container: stay idle (exiting would only be restarted) until the container stops.
  else setInterval(() => undefined, 1 << 30);
}

async function main() {
  say(`version ${VERSION}, work folder ${workDir}, service ${baseUrl}`);
  let failures = 0;
  while (!ending) {
    let stopWhy = null;
    try {
      stopWhy = await connectOnce(() => {
        if (failures > 0) say('connected again.');
        else say('connected.');
        failures = 0;
      });
    } catch (error) {
      if (error instanceof Refused) {
        stopForGood(`${error.message} Create a new key in Orvex Murra.`);
        return;
      }
    }
    if (stopWhy) {
      stopForGood(stopWhy);
      return;
    }
    failures += 1;
    const wait = Math.min(MAX_BACKOFF_MS, 1000 * 2 ** Math.min(failures - 1, 5));
    if (failures === 1 || wait === MAX_BACKOFF_MS) {
      say(`no connection to ${baseUrl}; trying again in ${wait / 1000} s.`);
    }
    await new Promise((resolve) => setTimeout(resolve, wait));
  }
}

process.on('exit', () => browser?.closed());

// Unhandled, SIGTERM would be ignored by PID 1 in a container: end the jobs and leave.
for (const signal of ['SIGTERM', 'SIGINT']) {
  process.on(signal, () => {
    ending = true;
    endAllJobs('stopped');
    endBrowser();
    setTimeout(() => process.exit(0), 200);
  });
}

main();
