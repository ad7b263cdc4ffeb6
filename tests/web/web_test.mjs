// The browser build in Debian's chromium, headless, driven by real key events:
//   - the menu appears, and its canvas equals the headless host's screenshot pixel for pixel;
//   - a two-player match at 640x480 under the virtual clock runs to the winner screen, and the
//     winner screen equals the headless host's screenshot of the same moment;
//   - options saved in the page survive a reload;
//   - every golden replay (tests/replays/, recorded by the native build) checks out in the page,
//     and the replay the page recorded of its match checks out natively and in the page;
//   - on the page's own clock, the real time across the menu's fades, a round's start and a shot
//     equals the game time their Delays asked for, and the game never holds the page long;
//   - the figures: load to the first menu frame, the download, idle CPU at the menu, and the
//     pacing (with --measure, three shots);
//   - a page joining a native host (?join=HOST:PORT, a WebSocket to the host's port): a host of
//     another commit refuses it by build id, both ids shown on the page and by the host; a host
//     of the page's own commit takes it, and the page plays a match against the native host to
//     the end, with the same checksums and the same replay on both.
//
//   node tests/web/web_test.mjs SITE_DIR NATIVE_GAME_DIR [--measure] [--only-net]
// SITE_DIR is build-web/site, NATIVE_GAME_DIR build/game (its brunok runs headless). --only-net
// runs the network part alone.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { launchBrowser, nativeCheck as nativeCheckIn, serveSite } from './common.mjs';

const [siteDir, gameDir] = process.argv.slice(2).map((a) => a && path.resolve(a));
const repoDir = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..', '..');
const measure = process.argv.includes('--measure');
const onlyNet = process.argv.includes('--only-net');
if (!siteDir || !gameDir) {
  console.error('usage: web_test.mjs SITE_DIR NATIVE_GAME_DIR [--measure]');
  process.exit(2);
}

// ---- a static server for the site; /golden/NAME is tests/replays/NAME ----
const goldenDir = path.join(repoDir, 'tests', 'replays');
// What the pages asked for that the site does not have (a replay a test names on purpose aside).
const { server, base, missing } = await serveSite(siteDir, { '/golden/': goldenDir });

// ---- PNG, as the shots are written: 8-bit indexed ----
function readPng(bytes) {
  let at = 8, width = 0, height = 0, palette = null;
  const idat = [];
  while (at < bytes.length) {
    const len = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3) throw new Error('not an 8-bit indexed PNG');
    } else if (type === 'PLTE') palette = body;
    else if (type === 'IDAT') idat.push(body);
    at += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const idx = new Uint8Array(width * height);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (width + 1)];
    const row = raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1));
    for (let x = 0; x < width; ++x) {
      const a = x > 0 ? idx[y * width + x - 1] : 0;
      const b = y > 0 ? idx[(y - 1) * width + x] : 0;
      const c = x > 0 && y > 0 ? idx[(y - 1) * width + x - 1] : 0;
      let p = 0;
      if (f === 1) p = a;
      else if (f === 2) p = b;
      else if (f === 3) p = (a + b) >> 1;
      else if (f === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      idx[y * width + x] = (row[x] + p) & 255;
    }
  }
  const rgb = new Uint8Array(width * height * 3);
  for (let i = 0; i < idx.length; ++i) {
    rgb[3 * i] = palette[3 * idx[i]];
    rgb[3 * i + 1] = palette[3 * idx[i] + 1];
    rgb[3 * i + 2] = palette[3 * idx[i] + 2];
  }
  return { width, height, idx, rgb };
}

// The pixels that differ between two pictures of the same size (RGB); -1 for another size.
function differing(a, b) {
  if (a.width !== b.width || a.height !== b.height) return -1;
  let n = 0, x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
  for (let i = 0; i < a.width * a.height; ++i) {
    if (a.rgb[3 * i] !== b.rgb[3 * i] || a.rgb[3 * i + 1] !== b.rgb[3 * i + 1] ||
        a.rgb[3 * i + 2] !== b.rgb[3 * i + 2]) {
      ++n;
      const x = i % a.width, y = Math.floor(i / a.width);
      x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
    }
  }
  if (n) console.log(`  ${n} pixels differ within (${x0},${y0})-(${x1},${y1})`);
  return n;
}

// ---- the headless host: the native program with a key script in a folder of its own ----
function headlessShots(script, seed, shots) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'brunok-web-'));
  try {
    for (const f of ['svga256.bgi', 'wep.etx', 'type.etx', 'item.etx'])
      fs.copyFileSync(path.join(gameDir, f), path.join(dir, f));
    fs.cpSync(path.join(gameDir, 'Gfx'), path.join(dir, 'Gfx'), { recursive: true });
    fs.copyFileSync(path.join(repoDir, 'assets', 'brunok.cfg'),
                    path.join(dir, 'brunok.cfg'));
    fs.writeFileSync(path.join(dir, 'keys.txt'), script);
    const r = spawnSync(path.resolve(gameDir, 'brunok'), [], {
      cwd: dir, encoding: 'utf8', timeout: 120000,
      env: { ...process.env, BRUNOK_VIDEO: 'headless', BRUNOK_SEED: String(seed),
             BRUNOK_KEYS: path.join(dir, 'keys.txt') },
    });
    const pictures = {};
    for (const shot of shots) {
      const file = path.join(dir, shot);
      if (!fs.existsSync(file)) throw new Error(`the headless run wrote no ${shot}: ${r.stderr}`);
      pictures[shot] = readPng(fs.readFileSync(file));
    }
    return pictures;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The native program's check of a replay file: its last line.
const nativeCheck = (bytes) => nativeCheckIn(gameDir, bytes);

// ---- native machines for a match across machines: a folder each, headless, a key script ----
function nativeMachine(name, keys, args, env) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `brunok-net-${name}-`));
  for (const f of fs.readdirSync(gameDir)) {
    if (f !== 'brunok.cfg' && f !== 'replays') fs.symlinkSync(path.join(gameDir, f), path.join(dir, f));
  }
  // One round per match, as the native loopback tests play.
  const cfg = fs.readFileSync(path.join(gameDir, 'brunok.cfg'), 'latin1').replace(/Rounds=\d+/, 'Rounds=1');
  fs.writeFileSync(path.join(dir, 'brunok.cfg'), cfg, 'latin1');
  fs.writeFileSync(path.join(dir, 'keys.txt'), keys);
  // A machine that claims another build is the network tests' build of the program (its own
  // build id is the game's alone).
  const program = env && env.BRUNOK_BUILD_ID ? path.join(gameDir, '..', 'net-test', 'brunok')
                                              : path.join(dir, 'brunok');
  const proc = spawn(program, args, {
    cwd: dir, env: { ...process.env, BRUNOK_VIDEO: 'headless', BRUNOK_KEYS: path.join(dir, 'keys.txt'),
                     BRUNOK_NET_NAME: name, ...env } });
  const m = { dir, out: '', status: null };
  proc.stdout.on('data', (d) => { m.out += d; });
  proc.stderr.on('data', (d) => { m.out += d; });
  m.ended = new Promise((r) => proc.on('exit', (code) => { m.status = code; r(code); }));
  m.kill = () => { if (m.status === null) proc.kill('SIGKILL'); };
  m.remove = () => { if (!process.env.KEEP) fs.rmSync(dir, { recursive: true, force: true }); };
  return m;
}
async function until(what, f, ms) {
  const end = Date.now() + ms;
  while (!f()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}
const netPort = () => 20000 + Math.floor(Math.random() * 20000);

// ---- the browser ----
const chromium = await launchBrowser();
const browser = chromium.browser;

const failures = [];
const figures = {};
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

async function openPage(query) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 1000 });
  page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  page.brunokLines = [];
  page.on('console', (m) => page.brunokLines.push(m.text()));
  await page.goto(base + query, { waitUntil: 'load' });
  return page;
}
async function untilWaiting(page, timeout = 60000) {
  await page.waitForFunction(() => Module.brunokTest && Module.brunokTest.waiting(),
                             { timeout, polling: 20 });
}
async function canvasPicture(page) {
  const p = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    return { width: c.width, height: c.height, rgba: Array.from(d) };
  });
  const rgb = new Uint8Array(p.width * p.height * 3);
  for (let i = 0; i < p.width * p.height; ++i) {
    rgb[3 * i] = p.rgba[4 * i];
    rgb[3 * i + 1] = p.rgba[4 * i + 1];
    rgb[3 * i + 2] = p.rgba[4 * i + 2];
  }
  return { width: p.width, height: p.height, rgb };
}
async function pageFile(page, name) {
  const bytes = await page.evaluate((n) => {
    try { return Array.from(Module.FS.readFile(n)); } catch (e) { return null; }
  }, name);
  return bytes && Buffer.from(bytes);
}
// Waits until the page's program has said a line matching `pattern` (its console).
async function untilSaid(page, pattern, timeout = 30000) {
  const until = Date.now() + timeout;
  while (!page.brunokLines.some((l) => pattern.test(l))) {
    if (Date.now() > until) throw new Error(`the page never said ${pattern}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
// The canvas's pixels brighter than mid-grey: text and panels, not the black of an empty screen.
function lightPixels(picture) {
  let n = 0;
  for (let i = 0; i < picture.rgb.length; i += 3) {
    if (picture.rgb[i] + picture.rgb[i + 1] + picture.rgb[i + 2] > 3 * 128) ++n;
  }
  return n;
}
// Keys as key script tokens, typed on the page as real key events.
async function type(page, tokens) {
  for (const t of tokens) {
    if (t.startsWith('"')) await page.keyboard.type(t.slice(1, -1));
    else if (/^(wait|shot|state):/.test(t)) await page.evaluate((s) => Module.brunokTest.script(s), t);
    else await page.keyboard.press({ Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft',
                                     Right: 'ArrowRight', PgUp: 'PageUp', PgDn: 'PageDown',
                                     Esc: 'Escape', Space: ' ' }[t] || t);
  }
}
function tokens(script) { return script.match(/"[^"]*"|\S+/g); }

let browserReplay = null;
try {
 sections: {
  // 0. A match across machines: the page joins a native host over WebSocket.
  {
    // Nobody at the port: the page's WebSocket fails, and the page says so and ends.
    {
      const page = await openPage(`?fresh=1&join=127.0.0.1:${netPort()}&name=Web`);
      await untilSaid(page, /network: /, 90000);
      await page.keyboard.press('x');  // the panel that says why waits for a key
      await page.waitForFunction(() => Module.brunokHost.ended, { timeout: 30000, polling: 50 });
      const shown = await page.evaluate(() => ({ text: document.getElementById('console').textContent,
                                                 status: Module.brunokHost.exitStatus }));
      await page.close();
      check(/network: 127\.0\.0\.1:\d+: Connection refused/.test(shown.text) && shown.status === 1,
            `a page joining a port nobody listens on says so and ends: ${JSON.stringify(shown.text.trim().split('\n').pop())}`);
    }
    // A build of another commit (the host's id forced to one): refused, with both ids shown on
    // the page and by the host.
    const port = netPort();
    const otherBuild = '000000000000 gcc 12.2.0 libstdc++ 20220819 native';
    const host = nativeMachine('Ann', 'Esc', ['--host', String(port)], { BRUNOK_BUILD_ID: otherBuild });
    let browserId = null;
    try {
      await until('the host', () => /Hosting on port/.test(host.out), 10000);
      const page = await openPage(`?fresh=1&join=127.0.0.1:${port}&name=Web`);
      await untilSaid(page, /network: /, 90000);
      const refusal = await canvasPicture(page);
      if (process.env.BRUNOK_WEB_SHOTS) {
        await (await page.$('#screen')).screenshot({ path: path.join(process.env.BRUNOK_WEB_SHOTS, 'page-refused.png') });
      }
      await page.keyboard.press('x');
      await page.waitForFunction(() => Module.brunokHost.ended, { timeout: 30000, polling: 50 });
      const shown = await page.evaluate(() => ({ text: document.getElementById('console').textContent,
                                                 visible: document.body.innerText.includes('build differs'),
                                                 status: Module.brunokHost.exitStatus }));
      check(lightPixels(refusal) > 2000, 'the refusal is on the canvas, on a panel of the game');
      await page.close();
      const refused = /Refused Web: its build (.+?), data [0-9a-f]+; ours: build (.+?), data [0-9a-f]+\./.exec(host.out);
      check(refused !== null && / browser$/.test(refused[1]) && refused[2] === otherBuild,
            `a native host of another commit refuses the page by build id, naming both (${refused ? refused.slice(1).join(' / ') : host.out})`);
      if (refused) {
        browserId = refused[1];
        figures.browserBuildId = refused[1];
        check(!shown.visible && shown.text.includes(`the host's build differs: the host's build ${refused[2]}, data `) &&
              shown.text.includes(`; ours: build ${refused[1]}, data `) && shown.status === 1,
              `the page says both build ids (on its canvas, not in its text) and ends (status ${shown.status}): ` +
              JSON.stringify(shown.text.trim().split('\n').pop()));
      }
    } finally {
      host.kill();
      host.remove();
    }
    // The lobby on the page's canvas: a native host waiting for three machines lists the page;
    // the page's text holds neither the lobby nor the loader's progress. Esc leaves the lobby.
    {
      const port3 = netPort();
      const host3 = nativeMachine('Ann', 'Esc', ['--host', String(port3), '--machines', '3']);
      try {
        await until('the host', () => /Hosting on port/.test(host3.out), 10000);
        const page = await openPage(`?fresh=1&join=127.0.0.1:${port3}&name=Web`);
        try {
          await untilSaid(page, /^Machine 1: Web, \d+ ms, build and data agree\./, 90000);
        } catch (e) {
          console.log(`  the host:\n${host3.out.trim().split('\n').slice(-6).join('\n')}`);
          console.log(`  the page:\n${page.brunokLines.slice(-6).join('\n')}`);
          throw e;
        }
        await new Promise((r) => setTimeout(r, 500));  // the next frame
        const lobby = await canvasPicture(page);
        if (process.env.BRUNOK_WEB_SHOTS) {
          await (await page.$('#screen')).screenshot({ path: path.join(process.env.BRUNOK_WEB_SHOTS, 'page-lobby.png') });
        }
        const text = await page.evaluate(() => document.body.innerText);
        check(lightPixels(lobby) > 4000, 'the page shows the lobby on its canvas');
        check(!/itemlist|Loading tank\.cfg|Machine 1/.test(text),
              `the page's text holds neither the loader's progress nor the lobby: ${JSON.stringify(text)}`);
        await page.keyboard.press('Escape');
        await page.waitForFunction(() => Module.brunokHost.ended, { timeout: 30000, polling: 50 });
        const status = await page.evaluate(() => Module.brunokHost.exitStatus);
        await page.close();
        check(status === 0, `Esc leaves the page's lobby, as Quit ends the game (status ${status})`);
      } finally {
        host3.kill();
        host3.remove();
      }
    }
    // A native host of the page's own commit: the page joins (the two builds compute the same
    // bits), types its own seat's keys and plays the match to the end, both machines with the
    // same checksums.
    if (browserId) {
      const hostKeys = 'Enter Enter "Ann" Enter "x" Up Left Space wait:20000 PgDn Space wait:20000 Esc Down ' +
                       'Enter wait:30000 Space Esc wait:3000 "x" wait:3000 Esc';
      const joinKeys = '"Bo" Enter Space wait:20000 Space wait:20000';
      const port2 = netPort();
      const host2 = nativeMachine('Ann', hostKeys, ['--host', String(port2)], { BRUNOK_NET_SEATS: '0,1' });
      try {
        await until('the host', () => /Hosting on port/.test(host2.out), 10000);
        const page = await openPage(`?fresh=1&virtualclock=1&join=127.0.0.1:${port2}&name=Bo`);
        await page.waitForFunction(() => Module.brunokTest, { timeout: 30000 });
        await page.evaluate(() => Module.brunokTest.hold());
        await type(page, tokens(joinKeys));
        await page.evaluate(() => Module.brunokTest.release());
        const started = Date.now();
        try {
          await page.waitForFunction(() => Module.brunokHost.ended, { timeout: 120000, polling: 50 });
        } catch (e) {
          const text = await page.evaluate(() => document.getElementById('console').textContent);
          console.log(`  the host (status ${host2.status}):\n${host2.out.trim().split('\n').slice(-8).join('\n')}`);
          console.log(`  the page:\n${text.trim().split('\n').slice(-8).join('\n')}`);
          throw e;
        }
        figures.browserNativeMatchSeconds = (Date.now() - started) / 1000;
        await Promise.race([host2.ended, new Promise((r) => setTimeout(r, 20000))]);
        const pageEnd = await page.evaluate(() => ({ status: Module.brunokHost.exitStatus,
                                                     text: document.getElementById('console').textContent }));
        const replay = await page.evaluate(() => {
          const r = Module.brunokReplay.newest();
          return r && Array.from(r.bytes);
        });
        await page.close();
        const lastLine = (t) => t.trim().split('\n').slice(-3).join(' | ');
        check(/^Machine 1: Bo, \d+ ms, build and data agree\.$/m.test(host2.out),
              `the native host takes the page of its own commit (${lastLine(host2.out.split('The match')[0])})`);
        check(host2.status === 0 && pageEnd.status === 0,
              `the page and the native host play a match to the end (host ${host2.status}: ${lastLine(host2.out)}; ` +
              `page ${pageEnd.status}: ${lastLine(pageEnd.text)})`);
        const hostReplayFile = path.join(host2.dir, 'replays', 'last.bgr');
        const hostReplay = fs.existsSync(hostReplayFile) ? fs.readFileSync(hostReplayFile) : null;
        const checks = (b) => (b ? b.toString('latin1').split('\n').filter((l) => l.startsWith('c ')) : []);
        const pageChecks = checks(replay && Buffer.from(replay));
        const hostChecks = checks(hostReplay);
        figures.browserNativeChecksums = pageChecks.length;
        check(hostChecks.length === 4 && pageChecks.join('\n') === hostChecks.join('\n'),
              `the page and the native host end with the same ${hostChecks.length} checksums ` +
              `(page ${pageChecks.length})`);
        check(replay !== null && hostReplay !== null && Buffer.from(replay).equals(hostReplay),
              'the page and the native host keep the same replay');
        if (hostReplay) {
          const native = nativeCheck(hostReplay);
          check(/^replay matches: 1 round, 4 shots/.test(native), `the shared match's replay checks alone: "${native}"`);
        }
      } finally {
        host2.kill();
        host2.remove();
      }
    }
  }
  if (onlyNet) break sections;  // the network part alone

  // 1. The menu, on the page's own clock.
  {
    const page = await openPage('?fresh=1');
    await untilWaiting(page);
    const t = await page.evaluate(() => ({ first: Module.brunokHost.firstPresentMs,
                                            menu: Module.brunokHost.lastPresentMs }));
    figures.firstFrameMs = t.first;
    figures.menuFrameMs = t.menu;
    const shown = await canvasPicture(page);
    const expected = headlessShots('shot:menu.png\n', 0, ['menu.png'])['menu.png'];
    const n = differing(shown, expected);
    check(n === 0, `the menu on the canvas equals the headless host's (${n} pixels differ)`);
    figures.menuPixelsDiffering = n;
    // The game sleeping between frames has not ended.
    const status = await page.evaluate(() => ({ ended: !!Module.brunokHost.ended,
                                                text: document.getElementById('status').textContent }));
    check(!status.ended && status.text === '',
          `the page at the menu does not say the game has ended ("${status.text}")`);
    if (measure) {
      // Idle CPU at the menu: the page's task time over 10 s.
      const cdp = await page.createCDPSession();
      await cdp.send('Performance.enable');
      const metric = async () => Object.fromEntries(
        (await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
      const a = await metric();
      await new Promise((r) => setTimeout(r, 10000));
      const b = await metric();
      figures.idleCpuPercent = 100 * (b.TaskDuration - a.TaskDuration) / (b.Timestamp - a.Timestamp);
    }
    await page.close();
  }

  // 2. A scripted match of two players, under the virtual clock, to the winner screen.
  const seed = 7;
  const massKill = 'Esc Down Enter wait:30000 ';
  // The battlefield of round 1 at its banner, the winner screen at its first frame, and after
  // three seconds of fireworks (drawn from the game's reals; see the figures).
  // One shot is fired (a match is written to replays/ from its first shot on).
  // F2 after the banner: the overlay (names and strength over the tanks) as the page lays it.
  // Bob's End and Home (no power, full power) on the status bar, before the Mass kill.
  const match = 'Enter Down Left Left Left Enter "Ann" Enter "Bob" Enter shot:field.png "x" ' +
                'F2 shot:overlay.png F2 Space wait:30000 End shot:end.png Home shot:home.png ' +
                massKill + 'Esc wait:3000 Esc "y" wait:3000 "x" ' + massKill +
                'Esc shot:winner.png wait:3000 shot:fireworks.png';
  {
    const page = await openPage(`?fresh=1&virtualclock=1&seed=${seed}`);
    await untilWaiting(page);
    await page.evaluate(() => Module.brunokTest.hold());
    await type(page, tokens(match));
    const started = Date.now();
    await page.evaluate(() => Module.brunokTest.release());
    await page.waitForFunction(() => { try { return Module.FS.stat('/game/fireworks.png').size > 0; }
                                       catch (e) { return false; } }, { timeout: 120000, polling: 50 });
    figures.virtualMatchSeconds = (Date.now() - started) / 1000;
    const expected = headlessShots(match + '\n', seed, ['field.png', 'overlay.png', 'end.png',
                                                        'home.png', 'winner.png', 'fireworks.png']);
    const field = readPng(await pageFile(page, '/game/field.png'));
    check(field.width === 640 && field.height === 480, 'the match is played at 640x480');
    const n1 = differing(field, expected['field.png']);
    check(n1 === 0, `round 1's battlefield equals the headless host's (${n1} pixels differ)`);
    const overlay = readPng(await pageFile(page, '/game/overlay.png'));
    const nOverlay = differing(overlay, expected['overlay.png']);
    const laid = !Buffer.from(expected['overlay.png'].rgb).equals(Buffer.from(expected['field.png'].rgb));
    check(nOverlay === 0 && laid,
          `F2 lays the same overlay on the page as on the headless host (${nOverlay} pixels differ)`);
    const nEnd = differing(readPng(await pageFile(page, '/game/end.png')), expected['end.png']);
    const nHome = differing(readPng(await pageFile(page, '/game/home.png')), expected['home.png']);
    const moved = !Buffer.from(expected['end.png'].rgb).equals(Buffer.from(expected['home.png'].rgb));
    check(nEnd === 0 && nHome === 0 && moved,
          `End and Home set the power on the page as on the headless host (${nEnd} and ${nHome} pixels differ)`);
    const n2 = differing(readPng(await pageFile(page, '/game/winner.png')), expected['winner.png']);
    check(n2 === 0, `the winner screen equals the headless host's (${n2} pixels differ)`);
    figures.fireworksPixelsDiffering =
      differing(readPng(await pageFile(page, '/game/fireworks.png')), expected['fireworks.png']);
    // The replay the page recorded of its match: the native program and the page both check it.
    browserReplay = await page.evaluate(() => {
      const r = Module.brunokReplay.newest();
      return r && { name: r.name, bytes: Array.from(r.bytes) };
    });
    check(browserReplay !== null && /\.bgr$/.test(browserReplay.name) && browserReplay.name !== 'last.bgr',
          `the page recorded its match in replays/ (${browserReplay && browserReplay.name})`);
    await page.close();
  }

  // 3. Replays: each golden replay, recorded natively, checks out in the page with the shots and
  // rounds the native program counts; the page's own replay checks out natively and in the page
  // (handed over as a dropped file is), both saying where it was cut off.
  {
    const checkInPage = async (query, before) => {
      const page = await browser.newPage();
      page.brunokLines = [];
      page.on('console', (m) => page.brunokLines.push(m.text()));
      page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
      if (before) {
        await page.goto(base, { waitUntil: 'load' });
        await page.evaluate(before.fn, before.arg);
      }
      await page.goto(base + query, { waitUntil: 'load' });
      await page.waitForFunction(() => Module.brunokHost.ended, { timeout: 120000, polling: 50 });
      const ms = await page.evaluate(() => Module.brunokHost.endedMs - Module.brunokHost.mainStartedMs);
      const line = page.brunokLines.filter((l) => /^replay |cannot be read/.test(l)).pop() || '(nothing)';
      await page.close();
      return { line, ms };
    };
    let shots = 0, ms = 0;
    for (const f of fs.readdirSync(goldenDir).filter((n) => n.endsWith('.bgr')).sort()) {
      const native = nativeCheck(fs.readFileSync(path.join(goldenDir, f)));
      const r = await checkInPage(`?replay=golden/${f}&check=1`);
      check(/^replay matches/.test(r.line) && r.line === native,
            `the golden replay ${f} checks out in the page: "${r.line}" (native: "${native}")`);
      const m = /(\d+) shots/.exec(r.line);
      if (m) { shots += Number(m[1]); ms += r.ms; }
    }
    // What a checked shot costs in the page: the program's run (lists, screens, every shot of the
    // match computed and drawn) over the shots.
    figures.goldenCheckMsPerShot = shots ? ms / shots : null;
    if (browserReplay) {
      const bytes = Buffer.from(browserReplay.bytes);
      const native = nativeCheck(bytes);
      // Its match was left at the winner screen, before the end line: cut off after its one shot.
      const cut = 'replay cut off after shot 1 of round 1';
      check(native === cut, `the page's own replay checks out natively up to its cut: "${native}"`);
      const r = await checkInPage('?replay=dropped&check=1', {
        fn: (b) => {
          // Where a dropped file waits for the page's reload.
          window.sessionStorage.setItem('brunok-dropped', btoa(String.fromCharCode(...b)));
          window.sessionStorage.setItem('brunok-dropped-name', 'mine.bgr');
        }, arg: browserReplay.bytes });
      check(r.line === cut && r.line === native,
            `the page's own replay, dropped on the page, checks out in it up to its cut: "${r.line}"`);
      // Dropping a file: the page comes back playing it.
      const page = await openPage('');
      await untilWaiting(page);
      await Promise.all([page.waitForNavigation({ waitUntil: 'load' }),
                         page.evaluate((b) => Module.brunokReplay.play(new Uint8Array(b), 'mine.bgr'),
                                       browserReplay.bytes)]);
      await page.waitForFunction(() => Module.calledRun, { timeout: 30000 });
      const shown = await page.evaluate(() => ({ search: location.search, args: Module.arguments,
                                                 bytes: Array.from(FS.readFile('/replay-in/mine.bgr')) }));
      check(shown.search === '?replay=dropped' && shown.args.join(' ') === '--replay /replay-in/mine.bgr' &&
            Buffer.from(shown.bytes).equals(bytes), 'a dropped replay is played back by the page');
      await page.close();
      // Watched to its cut, the page says so on the canvas and waits for a key.
      {
        const watch = await browser.newPage();
        await watch.setViewport({ width: 1400, height: 1000 });
        watch.brunokLines = [];
        watch.on('console', (m) => watch.brunokLines.push(m.text()));
        await watch.goto(base, { waitUntil: 'load' });
        await watch.evaluate((b) => {
          window.sessionStorage.setItem('brunok-dropped', btoa(String.fromCharCode(...b)));
          window.sessionStorage.setItem('brunok-dropped-name', 'mine.bgr');
        }, browserReplay.bytes);
        await watch.goto(base + '?replay=dropped', { waitUntil: 'load' });  // at the game's pace
        await untilSaid(watch, /^replay cut off after shot 1 of round 1$/, 120000);
        await new Promise((r) => setTimeout(r, 700));
        const verdict = await canvasPicture(watch);
        if (process.env.BRUNOK_WEB_SHOTS) {
          await (await watch.$('#screen')).screenshot({ path: path.join(process.env.BRUNOK_WEB_SHOTS, 'page-verdict.png') });
        }
        const waiting = await watch.evaluate(() => !Module.brunokHost.ended);
        await watch.keyboard.press('x');
        await watch.waitForFunction(() => Module.brunokHost.ended, { timeout: 30000, polling: 50 });
        const status = await watch.evaluate(() => Module.brunokHost.exitStatus);
        await watch.close();
        check(waiting && lightPixels(verdict) > 2000 && status === 0,
              `a replay watched in the page shows its verdict on the canvas until a key (status ${status})`);
      }
    }
  }

  // 4. Options saved survive a reload.
  {
    const page = await openPage('?fresh=1');
    await untilWaiting(page);
    const syncs = await page.evaluate(() => Module.brunokHost.syncs);
    // Options; Start order -> Winners first; Economy -> Rich; Comment delay 1.0 -> 0.9; Enter.
    await type(page, tokens('Down Enter Right Down Right Down Right Down Down Right Right Down ' +
                            'Down Left Enter'));
    await page.waitForFunction((s) => Module.brunokHost.syncs > s, { timeout: 20000 }, syncs);
    // The same page again, without ?fresh=1.
    await page.goto(base, { waitUntil: 'load' });
    await untilWaiting(page);
    const text = (await pageFile(page, '/game/brunok.cfg') || '').toString();
    if (!/StartOrder=2/.test(text)) console.log('  brunok.cfg after the reload: ' + JSON.stringify(text));
    check(/StartOrder=2\r\n/.test(text) && /Economy=3\r\n/.test(text) &&
          /CommentDelay=900\r\n/.test(text), 'the options saved are there after a reload');
    await page.close();
  }

  // 5. The pacing on the page's own clock (no virtual clock): across stretches full of Delays the
  // real time that passed against the game time the Delays asked for, and the longest the game
  // ran without yielding to the browser. The stretches: the start to the menu (the title's fades),
  // the start of round 1 (the battlefield drawn, its banner), and a shot at the default aim from
  // the press of Space to the next player's marker blinking again (its first Delay of 50 ms).
  // A shot's stretch starts at the keydown of its Space (the page's own listener resets the
  // pacing there, with the marker blinking, so nothing of the game before it is counted) and is
  // taken only once the flight's own short Delays have come: the blink's Delay under way at the
  // press, which ends the blink, is the only long one before them.
  {
    const pacing = (page) => page.evaluate(() => Module.brunokTest.pacing());
    const reset = (page) => page.evaluate(() => Module.brunokTest.resetPacing());
    // Until a Delay since the last reset is a long one (the marker blinks in steps of 50 and
    // 100 ms; the flight's are a few ms each).
    const untilBlinking = (page) => page.waitForFunction(
      () => Module.brunokTest.pacing().lastStepMs >= 50, { timeout: 20000, polling: 10 });
    const resetAtNextKey = (page) => page.evaluate(() => window.addEventListener(
      'keydown', () => Module.brunokTest.resetPacing(), { once: true, capture: true }));
    // The second Delay since the reset or a later one, and a short one: the flight's.
    const untilFlying = (page) => page.waitForFunction(() => {
      const p = Module.brunokTest.pacing();
      return p.sleeps >= 2 && p.lastStepMs < 50;
    }, { timeout: 10000, polling: 5 });
    const stretches = [];
    const page = await openPage('?fresh=1');
    await untilWaiting(page);
    stretches.push({ what: 'the start to the menu', ...await pacing(page) });
    // Two players (Ann and Bob) at 640x480, each menu key once the game waits for it.
    for (const t of tokens('Enter Down Left Left Left Enter "Ann" Enter "Bob"')) {
      await type(page, [t]);
      await untilWaiting(page);
    }
    await reset(page);
    await type(page, ['Enter']);
    await untilWaiting(page);
    stretches.push({ what: "round 1's start", ...await pacing(page) });
    await type(page, ['"x"']);  // past the banner: Ann's marker blinks
    for (let shot = 1; shot <= (measure ? 3 : 1); ++shot) {
      // The marker blinks now (a long Delay since the reset), waiting for the shooter's key.
      await reset(page);
      await untilBlinking(page);
      await resetAtNextKey(page);
      await type(page, ['Space']);
      // The flight, then the next player's marker blinking.
      await untilFlying(page);
      await untilBlinking(page);
      stretches.push({ what: `shot ${shot}`, ...await pacing(page) });
    }
    await page.close();
    figures.pacing = stretches.map((p) => ({
      what: p.what, requestedMs: Math.round(p.requestedMs), elapsedMs: Math.round(p.elapsedMs),
      offPercent: Number((100 * (p.elapsedMs - p.requestedMs) / p.requestedMs).toFixed(2)),
      sleeps: p.sleeps, restarts: p.restarts, longestStepMs: Math.round(p.longestStepMs),
      longestBlockMs: Number(p.longestBlockMs.toFixed(1)), yields: p.yields }));
    for (const p of figures.pacing) {
      // The aim is 1 %; a busy machine wakes late now and then. The deadlines follow one another,
      // so a late wake is made up by the next sleep and the whole stretch is off by the last
      // one's lateness at most, however long it is: a shot that ends on a hill beside the tank
      // (the land is the page clock's) is a stretch of a tenth of a second, where 3 % is 4 ms.
      const offMs = Math.abs(p.elapsedMs - p.requestedMs);
      check(p.requestedMs > 0 && (Math.abs(p.offPercent) <= 3 || offMs <= 20),
            `${p.what} keeps the game's pacing: ${p.elapsedMs} ms for ${p.requestedMs} ms of Delays ` +
            `(${p.offPercent} %, ${p.sleeps} sleeps)`);
      // The host yields after 25 ms of work that never waits.
      check(p.longestBlockMs <= 50,
            `${p.what} never holds the page longer than 50 ms (longest ${p.longestBlockMs} ms ` +
            `without yielding; the game's longest step ${p.longestStepMs} ms)`);
    }
  }

  // Every page asked only for what the site has (its icon too); replays are asked for by name.
  const lost = missing.filter((n) => !n.endsWith('.bgr'));
  check(lost.length === 0, `the pages ask for nothing the site lacks${lost.length ? ': ' + lost.join(', ') : ''}`);

  // The download: everything the page loads.
  figures.downloadBytes = ['index.html', 'brunok.js', 'brunok.wasm', 'brunok.data']
    .reduce((s, f) => s + fs.statSync(path.join(siteDir, f)).size, 0);
 }
} catch (e) {
  failures.push(String(e && e.stack || e));
  console.log(`FAIL ${e && e.stack || e}`);
} finally {
  await chromium.close();
  server.close();
}
console.log('figures ' + JSON.stringify(figures));
process.exit(failures.length ? 1 : 0);
