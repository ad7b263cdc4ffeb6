// What the browser tests share: a static server for the site, Debian's chromium started headless
// without a download, and the native program's check of a replay file.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png' };

// Serves siteDir on 127.0.0.1 at a free port; folders maps a path prefix ('/golden/') to a folder
// served under it. Resolves to { server, base, missing } (base: the site's address, ending in
// '/'; missing: the names asked for that the site does not have, the folders' aside).
export async function serveSite(siteDir, folders = {}) {
  const missing = [];
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const prefix = Object.keys(folders).find((p) => name.startsWith(p));
    const root = prefix ? folders[prefix] : siteDir;
    const file = path.join(root, prefix ? name.slice(prefix.length) : name === '/' ? 'index.html' : name);
    if (!file.startsWith(path.resolve(root)) || !fs.existsSync(file)) {
      if (!prefix) missing.push(name);
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return { server, base: `http://127.0.0.1:${server.address().port}/`, missing };
}

// Debian's chromium (or BRUNOK_CHROMIUM), headless, in a profile of its own; close() also removes
// the profile.
export async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'brunok-chromium-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
                '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.BRUNOK_CHROMIUM || '/usr/bin/chromium', headless: true, args,
    userDataDir: profile,
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The native program's check of a replay file (gameDir holds the program): its last line.
// The recording printed one event a line by the native program (brunok --replay FILE --lines).
export function nativeLines(gameDir, bytes) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'brunok-web-lines-'));
  try {
    fs.writeFileSync(path.join(dir, 'in.bgr'), bytes);
    const r = spawnSync(path.resolve(gameDir, 'brunok'), ['--replay', path.join(dir, 'in.bgr'), '--lines'],
                        { cwd: gameDir, encoding: 'latin1', timeout: 120000 });
    return r.stdout || '';
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

export function nativeCheck(gameDir, bytes) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'brunok-web-check-'));
  try {
    fs.writeFileSync(path.join(dir, 'in.bgr'), bytes);
    const r = spawnSync(path.resolve(gameDir, 'brunok'), ['--replay', path.join(dir, 'in.bgr'), '--check'],
                        { cwd: gameDir, encoding: 'utf8', timeout: 120000,
                          env: { ...process.env, BRUNOK_NO_REPLAY: '1' } });
    return `${r.stdout}${r.stderr}`.trim().split('\n').pop();
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}
