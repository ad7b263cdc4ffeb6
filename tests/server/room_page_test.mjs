// A room made by a page and joined by native machines: the page (headless chromium) makes a room
// from the game's own network panel (C), one or two headless native machines join it by its code,
// the page starts the match with Enter and types the host's part and seat 1, the natives the
// seats after it; all play it to the end with the same replay, which checks alone.
//
//   node tests/server/room_page_test.mjs SITE_DIR NATIVE_GAME_DIR SERVER_PROGRAM [NATIVES]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchBrowser, nativeCheck, serveSite } from '../web/common.mjs';

const [siteDir, gameDir, serverProgram] = process.argv.slice(2, 5).map((a) => path.resolve(a));
const names = ['Di', 'Ed'].slice(0, Number(process.argv[5] || 2));
const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}
async function until(what, f, ms) {
  const end = Date.now() + ms;
  while (!f()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}
// A headless native machine in a folder of its own (one round per match), typing `keys`.
function nativeMachine(name, keys, args) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `brunok-room-${name}-`));
  for (const f of fs.readdirSync(gameDir)) {
    if (f !== 'brunok.cfg' && f !== 'replays') fs.symlinkSync(path.join(gameDir, f), path.join(dir, f));
  }
  const cfg = fs.readFileSync(path.join(gameDir, 'brunok.cfg'), 'latin1').replace(/Rounds=\d+/, 'Rounds=1');
  fs.writeFileSync(path.join(dir, 'brunok.cfg'), cfg, 'latin1');
  fs.writeFileSync(path.join(dir, 'keys.txt'), keys);
  const proc = spawn(path.join(dir, 'brunok'), args, {
    cwd: dir, env: { ...process.env, BRUNOK_VIDEO: 'headless', BRUNOK_KEYS: path.join(dir, 'keys.txt'),
                     BRUNOK_NET_NAME: name } });
  const m = { dir, out: '', status: null };
  proc.stdout.on('data', (d) => { m.out += d; });
  proc.stderr.on('data', (d) => { m.out += d; });
  m.ended = new Promise((r) => proc.on('exit', (code) => { m.status = code; r(code); }));
  m.kill = () => { if (m.status === null) proc.kill('SIGKILL'); };
  return m;
}
function tokens(script) { return script.match(/"[^"]*"|\S+/g); }
async function type(page, list) {
  for (const t of list) {
    if (t.startsWith('"')) await page.keyboard.type(t.slice(1, -1));
    else if (/^wait:/.test(t)) await page.evaluate((s) => Module.brunokTest.script(s), t);
    else await page.keyboard.press({ Down: 'ArrowDown', Right: 'ArrowRight', Esc: 'Escape', Space: ' ' }[t] || t);
  }
}

const { server, base } = await serveSite(siteDir);
const port = 20000 + Math.floor(Math.random() * 20000);
const roomServer = spawn(serverProgram, ['--listen', `127.0.0.1:${port}`],
                         { env: { ...process.env, BRUNOK_SERVER_LUCK: '1' } });
let serverOut = '';
roomServer.stdout.on('data', (d) => { serverOut += d; });
roomServer.stderr.on('data', (d) => { serverOut += d; });
const chromium = await launchBrowser();
const natives = [];
try {
  await until('the server', () => /listening/.test(serverOut), 10000);
  const page = await chromium.browser.newPage();
  page.lines = [];
  page.on('console', (m) => page.lines.push(m.text()));
  page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  // The maker's settings are the match's: one round, as the natives' folders have it, stored in the
  // page's settings and taken up when it loads again.
  const started = () => page.waitForFunction(() => Module.brunokTest && Module.brunokTest.waiting(),
                                             { timeout: 60000, polling: 20 });
  await page.goto(`${base}?fresh=1&virtualclock=1`, { waitUntil: 'load' });
  await started();
  await page.evaluate(() => new Promise((done) => {
    const cfg = new TextDecoder('latin1').decode(Module.FS.readFile('/settings/brunok.cfg'));
    Module.FS.writeFile('/settings/brunok.cfg', cfg.replace(/Rounds=\d+/, 'Rounds=1'));
    Module.FS.syncfs(false, done);
  }));
  page.lines = [];
  await page.goto(`${base}?virtualclock=1&server=127.0.0.1:${port}`, { waitUntil: 'load' });
  await started();
  // The game setup, its network panel, C: a room; the name and the server's address as shown.
  await type(page, tokens('Enter "n" "c" Enter Enter'));
  await until('the page\'s room', () => page.lines.some((l) => /joins it at/.test(l)), 30000);
  const code = page.lines.find((l) => /^Made room/.test(l)).split(' ')[2];
  check(page.lines.some((l) => l.includes(`?room=${code.replaceAll('-', '')}&server=127.0.0.1:${port}`)),
        `the page shows the room's link (${page.lines.find((l) => /joins it at/.test(l))})`);
  const seat = (name) => `"${name}" Enter Space wait:20000 Space wait:20000`;
  for (const name of names) {
    natives.push(nativeMachine(name, seat(name), ['--room', code, '--server', `127.0.0.1:${port}`]));
    await until(`${name} in the lobby`, () => natives.at(-1).out.includes(`: ${name}, `), 30000);
  }
  const last = `Machine ${names.length}: ${names.at(-1)}`;
  await until('all in the page\'s lobby', () => page.lines.some((l) => l.startsWith(last)), 30000);
  // Enter starts it; then the host's part and seat 1, as a host of three types them.
  await type(page, ['Enter']);
  await until('the start', () => page.lines.some((l) => /^The match starts/.test(l)), 30000);
  await page.evaluate(() => Module.brunokTest.hold());
  // Enter, Start Game; in the game setup Right makes three players of two.
  await type(page, tokens(`Enter ${names.length === 2 ? 'Right ' : ''}Enter "Cy" Enter "x" Space wait:20000 Space wait:20000 Esc Down ` +
                          'Enter wait:30000 Space Esc wait:3000 "x" wait:3000 Esc'));
  await page.evaluate(() => Module.brunokTest.release());
  try {
    await page.waitForFunction(() => Module.brunokHost.ended, { timeout: Number(process.env.MATCH_MS || 150000), polling: 50 });
  } catch (e) {
    console.log(`  the page:\n${page.lines.slice(-10).join('\n')}`);
    if (process.env.SHOT) await page.screenshot({ path: process.env.SHOT });
    console.log(`  waiting: ${await page.evaluate(() => Module.brunokTest.waiting())} queue ${await page.evaluate(() => JSON.stringify(Module.brunokHost.queue))}`);
    for (const n of natives) console.log(`  a native (${n.status}):\n${n.out.trim().split('\n').slice(-6).join('\n')}`);
    throw e;
  }
  await Promise.race([Promise.all(natives.map((n) => n.ended)), new Promise((r) => setTimeout(r, 30000))]);
  for (const n of natives) if (n.status !== 0) console.log(`  a native (${n.status}):\n${n.out.trim().split('\n').slice(-6).join('\n')}`);
  const status = await page.evaluate(() => Module.brunokHost.exitStatus);
  const replay = await page.evaluate(() => {
    const r = Module.brunokReplay.newest();
    return r && Array.from(r.bytes);
  });
  check(status === 0 && natives.every((n) => n.status === 0),
        `the page and ${names.length} native machine(s) play the room's match to the end (page ${status}, ` +
        `natives ${natives.map((n) => n.status).join(', ')})`);
  const replays = natives.map((n) => {
    const f = path.join(n.dir, 'replays', 'last.bgr');
    return fs.existsSync(f) ? fs.readFileSync(f) : null;
  });
  check(replay !== null && replays.every((r) => r !== null && Buffer.from(replay).equals(r)),
        'the page and every native keep the same replay');
  if (replays[0]) {
    const verdict = nativeCheck(gameDir, replays[0]);
    check(/^replay matches: 1 round/.test(verdict), `the room's replay checks alone: "${verdict}"`);
  }
} catch (e) {
  for (const n of natives) console.log(`  a native (${n.status}):\n${n.out.trim().split('\n').slice(-6).join('\n')}`);
  console.log(`  the server:\n${serverOut.trim().split('\n').slice(-6).join('\n')}`);
  check(false, `the room's match: ${e.message}`);
} finally {
  for (const n of natives) {
    n.kill();
    if (!process.env.KEEP) fs.rmSync(n.dir, { recursive: true, force: true });
  }
  roomServer.kill('SIGTERM');
  await chromium.close();
  server.close();
}
process.exit(failures.length ? 1 : 0);
