// The page on a phone, in Debian's headless chromium with touch emulation, and a game pad in the
// page:
//   - without a touch screen the page shows no controls and is laid out as ever;
//   - at 844x390 (landscape) and 390x844 (portrait): every control inside the screen, large
//     enough for a thumb and clear of the picture; a whole match of two rounds (the setup, the
//     names typed with the phone's own keyboard, aiming, the weapon list, a shot, the shop, the
//     winner screen) played by taps alone; a tap on an angle or power button steps by 1 and a
//     hold repeats the step of 4 or 25; Home and End type theirs; the replay holds exactly the
//     keys tapped and checks natively; a picture of the page in each orientation (SHOTS_DIR);
//   - a pad of the standard layout (the browser's Gamepad API, stood in for by the test) works
//     the menu: A takes, B goes back, the d-pad moves; pulled out, it types nothing more.
//
//   node tests/web/touch_test.mjs SITE_DIR NATIVE_GAME_DIR [SHOTS_DIR]
import fs from 'node:fs';
import path from 'node:path';
import { launchBrowser, nativeCheck, nativeLines, serveSite } from './common.mjs';

const [siteDir, gameDir, shotsDir] = process.argv.slice(2).map((a) => a && path.resolve(a));
if (!siteDir || !gameDir) {
  console.error('usage: touch_test.mjs SITE_DIR NATIVE_GAME_DIR [SHOTS_DIR]');
  process.exit(2);
}
const { server, base } = await serveSite(siteDir);
const chromium = await launchBrowser();
const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function openPage(query, viewport, before) {
  const page = await chromium.browser.newPage();
  page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  await page.setViewport(viewport);
  if (before) await page.evaluateOnNewDocument(before);
  await page.goto(base + query, { waitUntil: 'load' });
  await page.waitForFunction(() => Module.brunokTest && Module.brunokTest.waiting(),
                             { timeout: 60000, polling: 20 });
  return page;
}

// The keys as `brunok --replay FILE --lines` prints them (and key scripts name them).
const EXTENDED = { 72: 'Up', 80: 'Down', 75: 'Left', 77: 'Right', 71: 'Home', 79: 'End', 73: 'PgUp',
                   81: 'PgDn' };
const PLAIN = { 13: 'Enter', 27: 'Esc', 9: 'Tab', 32: 'Space', 8: 'Backspace' };
function keyName(item) {
  if (item >= 256) return EXTENDED[item - 256] || `ext#${item - 256}`;
  if (PLAIN[item]) return PLAIN[item];
  return item > 32 && item < 127 ? String.fromCharCode(item) : `#${item}`;
}
function replayKeys(gameDir, bytes) {
  const keys = [];
  for (const line of nativeLines(gameDir, bytes).split('\n')) {
    const f = line.split(' ');
    if (f[0] !== 'k') continue;
    const times = f[3] && f[3].startsWith('*') ? Number(f[3].slice(1)) : 1;  // "*N": N times
    for (let i = 0; i < times; ++i) keys.push(f[2]);
  }
  return keys;
}

// The touch controls: which button each name means.
const BUTTONS = {
  angleLeft: '#touch-left [data-tap="4"]', angleRight: '#touch-left [data-tap="6"]',
  powerUp: '#touch-left [data-tap="8"]', powerDown: '#touch-left [data-tap="2"]',
  prevWeapon: '[data-key="PgUp"]', nextWeapon: '[data-key="PgDn"]', list: '[data-key="Tab"]',
  fire: '[data-key="Space"]', enter: '[data-key="Enter"]', esc: '[data-key="Esc"]',
  up: '#touch-right [data-key="Up"]', down: '#touch-right [data-key="Down"]',
  left: '#touch-right [data-key="Left"]', right: '#touch-right [data-key="Right"]',
  yes: '[data-key="y"]', no: '[data-key="n"]', type: '[data-action="type"]', names: '[data-key="F2"]',
  home: '[data-key="Home"]', end: '[data-key="End"]',
};
async function centre(page, name) {
  const r = await page.$eval(BUTTONS[name], (b) => {
    const box = b.getBoundingClientRect();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  });
  return r;
}
// What a tap or a hold typed: the keys it added to the page's queue (held back from the game).
async function queued(page) { return page.evaluate(() => Module.brunokHost.queue.slice()); }
async function tap(page, name) {
  const before = (await queued(page)).length;
  const c = await centre(page, name);
  await page.touchscreen.tap(c.x, c.y);
  return (await queued(page)).slice(before);
}
async function hold(page, name, ms) {
  const before = (await queued(page)).length;
  const c = await centre(page, name);
  await page.touchscreen.touchStart(c.x, c.y);
  await sleep(ms);
  await page.touchscreen.touchEnd();
  return (await queued(page)).slice(before);
}
// Script tokens between the taps: no key for a while of game time (a shot's flight), a picture.
const token = (page, t) => page.evaluate((s) => Module.brunokTest.script(s), t);
async function release(page, marker) {
  await token(page, `shot:/game/${marker}.png`);
  await page.evaluate(() => Module.brunokTest.release());
  await page.waitForFunction((f) => { try { return Module.FS.stat(f).size > 0; } catch (e) { return false; } },
                             { timeout: 120000, polling: 50 }, `/game/${marker}.png`);
  await page.evaluate(() => Module.brunokTest.hold());
}

const sameKeys = (a, b) => a.length === b.length && a.every((k, i) => k === b[i]);

try {
  // 1. No touch screen: no controls, the page as ever.
  {
    const page = await openPage('?fresh=1', { width: 1400, height: 1000 });
    const shown = await page.evaluate(() => ({
      touch: document.body.classList.contains('touch'),
      panels: Array.from(document.querySelectorAll('.touch-panel, #type-form'))
        .filter((e) => getComputedStyle(e).display !== 'none').length,
      help: getComputedStyle(document.querySelector('header p')).display !== 'none',
      body: getComputedStyle(document.body).display,
    }));
    await page.close();
    check(!shown.touch && shown.panels === 0 && shown.help && shown.body === 'flex',
          `without a touch screen the page has no controls (${JSON.stringify(shown)})`);
  }

  // 2. A phone in both orientations.
  for (const [width, height, name] of [[844, 390, 'landscape'], [390, 844, 'portrait']]) {
    const viewport = { width, height, hasTouch: true, isMobile: true, deviceScaleFactor: 3 };
    const page = await openPage('?fresh=1&virtualclock=1&seed=7', viewport);
    const layout = await page.evaluate(() => {
      const box = (e) => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; };
      return {
        canvas: box(document.getElementById('screen')),
        controls: Array.from(document.querySelectorAll('.touch-panel button'))
          .filter((b) => getComputedStyle(b).visibility !== 'hidden').map(box),
      };
    });
    const c = layout.canvas;
    const over = layout.controls.filter((b) => b.x < c.x + c.w && c.x < b.x + b.w && b.y < c.y + c.h && c.y < b.y + b.h);
    const outside = layout.controls.filter((b) => b.x < 0 || b.y < 0 || b.x + b.w > width + 0.5 || b.y + b.h > height + 0.5);
    const small = layout.controls.filter((b) => b.w < 44 || b.h < 44);
    check(layout.controls.length >= 20 && c.w >= 0.6 * Math.min(width, 4 / 3 * height) && c.y + c.h <= height,
          `${name}: the picture (${c.w}x${c.h}) and ${layout.controls.length} controls on the screen`);
    check(over.length === 0, `${name}: no control covers the picture (${over.length} do)`);
    check(outside.length === 0 && small.length === 0,
          `${name}: every control inside the screen and at least 44 px (${outside.length} outside, ${small.length} smaller)`);

    await page.evaluate(() => Module.brunokTest.hold());
    const keys = [];
    const taps = async (...names) => { for (const n of names) keys.push(...await tap(page, n)); };
    // The menu, the setup (2 rounds), the names on the phone's keyboard, the banner.
    await taps('enter', 'down', 'left', 'left', 'left', 'enter');
    await taps('type');
    await page.keyboard.sendCharacter('Ann');
    keys.push(...(await queued(page)).slice(keys.length));
    await taps('enter');
    await page.keyboard.sendCharacter('Bo');
    await page.keyboard.sendCharacter('b');
    await page.keyboard.press('Enter');  // the phone keyboard's own Enter
    keys.push(...(await queued(page)).slice(keys.length));
    await taps('enter');  // the round's banner
    // The names over the tanks: the page's switch, which no replay holds.
    const names = await tap(page, 'names');
    check(names.length === 1 && names[0] === 1024, `${name}: Names is the overlay's switch (${names})`);
    await release(page, `aim-${name}`);
    if (shotsDir) {
      fs.mkdirSync(shotsDir, { recursive: true });
      await page.screenshot({ path: path.join(shotsDir, `touch-${width}x${height}.png`) });
    }

    // Ann aims (a tap steps by 1), takes the next weapon, then one down in the list (Fire takes
    // it), and fires.
    const left = await tap(page, 'angleLeft');
    const up = await tap(page, 'powerUp');
    check(sameKeys(left.map(keyName), ['4']) && sameKeys(up.map(keyName), ['8']),
          `${name}: a tap on angle and power steps by 1 (${left.map(keyName)} ${up.map(keyName)})`);
    keys.push(...left, ...up);
    await taps('nextWeapon', 'list', 'down', 'fire', 'fire');
    await token(page, 'wait:30000');
    // Bob holds angle and power: the step of 4 degrees and of 25, again and again.
    const right = await hold(page, 'angleRight', 2000);
    const down = await hold(page, 'powerDown', 2000);
    check(right.length >= 2 && right.every((k) => keyName(k) === 'Right') &&
          down.length >= 2 && down.every((k) => keyName(k) === 'Down'),
          `${name}: a hold repeats the step of 4 degrees and of 25 (${right.length} and ${down.length} times)`);
    keys.push(...right, ...down);
    // Bob's Home and End (full power, then none): a tap types the key once.
    const home = await tap(page, 'home');
    const end = await tap(page, 'end');
    check(sameKeys(home.map(keyName), ['Home']) && sameKeys(end.map(keyName), ['End']),
          `${name}: a tap on Home and on End types it once (${home.map(keyName)} ${end.map(keyName)})`);
    keys.push(...home, ...end);
    // Bob: the pause menu, Mass kill; the statistics (the other page, on); the shop (Ann moves in
    // the list and passes, Bob ends the shop with its question); round 2's banner, Mass kill, the
    // statistics, the winner screen.
    await taps('esc', 'down', 'enter');
    await token(page, 'wait:30000');
    await taps('fire', 'esc', 'down', 'fire', 'esc', 'yes');
    await token(page, 'wait:3000');
    await taps('enter', 'esc', 'down', 'enter');
    await token(page, 'wait:30000');
    await taps('esc');
    await token(page, 'wait:3000');
    await taps('enter');
    await page.evaluate(() => Module.brunokTest.release());
    await page.waitForFunction(() => Module.brunokTest.waiting(), { timeout: 120000, polling: 50 });
    const replay = await page.evaluate(() => {
      const r = Module.brunokReplay.newest();
      return r && Array.from(r.bytes);
    });
    await page.close();
    if (!replay) {
      check(false, `${name}: the page recorded the match`);
      continue;
    }
    const bytes = Buffer.from(replay);
    const text = bytes.toString('latin1');
    // The menu's Enter comes before the recording starts.
    const tapped = keys.filter((k) => typeof k === 'number' && k !== 1024).slice(1).map(keyName);
    const recorded = replayKeys(gameDir, bytes);
    check(sameKeys(recorded, tapped),
          `${name}: the replay holds exactly the keys tapped (${recorded.length} recorded, ${tapped.length} tapped)`);
    if (!sameKeys(recorded, tapped)) console.log(`  recorded: ${recorded.join(' ')}\n  tapped:   ${tapped.join(' ')}`);
    check(/^seat 1 human "Ann"$/m.test(text) && /^seat 2 human "Bob"$/m.test(text),
          `${name}: the names came from the phone's keyboard`);
    const native = nativeCheck(gameDir, bytes);
    check(/^replay matches: 2 rounds, 1 shot$/.test(native),
          `${name}: the match by taps checks natively: "${native}"`);
  }

  // 3. A game pad in the page. The test stands in for the browser's Gamepad API: each frame of a
  // press is seen by one read of the pads, so every press is one key however busy the machine is.
  {
    const fakePad = () => {
      const state = () => ({ index: 0, id: 'test pad', connected: true, mapping: 'standard',
                             axes: [0, 0, 0, 0],
                             buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) });
      window.testPad = { frames: [], now: state(), plugged: true, reads: 0 };
      navigator.getGamepads = () => {
        const t = window.testPad;
        if (t.frames.length) t.now = t.frames.shift();
        t.reads++;
        return t.plugged ? [t.now] : [null];
      };
      window.testPadPress = (button) => {
        const down = state();
        down.buttons[button] = { pressed: true, value: 1 };
        window.testPad.frames.push(down, state());
      };
    };
    const page = await openPage('?fresh=1', { width: 1000, height: 800 }, fakePad);
    const press = async (button) => {
      await page.evaluate((b) => window.testPadPress(b), button);
      await page.waitForFunction(() => window.testPad.frames.length === 0, { timeout: 20000, polling: 10 });
    };
    // Pads make themselves known with their first press.
    await page.evaluate(() => window.dispatchEvent(new Event('gamepadconnected')));
    // A: Start Game; B: back to the menu; the d-pad down twice (About), then held (Quit) and the
    // pad pulled out while it is held: a pad that went on repeating would move off Quit.
    await press(0);
    await page.waitForFunction(() => Module.brunokTest.waiting(), { timeout: 20000, polling: 20 });
    await press(1);
    await page.waitForFunction(() => Module.brunokTest.waiting(), { timeout: 20000, polling: 20 });
    for (let i = 0; i < 2; ++i) await press(13);
    const reads = await page.evaluate(() => {
      const t = window.testPad;
      t.frames.push(Object.assign({}, t.now, { buttons: t.now.buttons.map((b, i) => (i === 13 ? { pressed: true, value: 1 } : b)) }));
      return t.reads;
    });
    await page.waitForFunction((r) => window.testPad.reads >= r + 2, { timeout: 20000, polling: 10 }, reads);
    await page.evaluate(() => { window.testPad.plugged = false; });
    await sleep(1500);
    const gone = await page.evaluate(() => !Module.brunokHost.ended);
    // Plugged in again, with nothing held: A takes Quit.
    await page.evaluate(() => {
      const t = window.testPad;
      t.now = Object.assign({}, t.now, { buttons: t.now.buttons.map(() => ({ pressed: false, value: 0 })) });
      t.plugged = true;
      window.dispatchEvent(new Event('gamepadconnected'));
    });
    await press(0);
    await page.waitForFunction(() => Module.brunokHost.ended, { timeout: 30000, polling: 50 });
    const status = await page.evaluate(() => Module.brunokHost.exitStatus);
    await page.close();
    check(gone && status === 0,
          `a pad in the page works the menu and types nothing while pulled out (Quit, status ${status})`);
  }
} catch (e) {
  failures.push(String(e && e.stack || e));
  console.log(`FAIL ${e && e.stack || e}`);
} finally {
  await chromium.close();
  server.close();
}
process.exit(failures.length ? 1 : 0);
