// Debian's chromium, headless, driven through its DevTools protocol
// (playwright-core), on the built page served from a free port of 127.0.0.1.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {execFileSync} = require('child_process');
const {chromium} = require('playwright-core');
const {serve} = require('../../serve.js');

// The chromium of the PATH, or CHROMIUM.
function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try { return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim(); } catch (e) { /* next */ }
  }
  throw new Error('no chromium on PATH (scripts/install-deps.sh installs it)');
}

// The phone the page is judged on: a landscape phone of 844 x 390 CSS
// pixels at 3 device pixels each, touch only, its CPU a quarter of this
// machine's (throttle(page) applies that to a page).
const PHONE = {viewport: {width: 844, height: 390}, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const PHONE_CPU_SLOWDOWN = 4;

// A browser on a profile folder (a new empty one by default) with chromium's
// extra flags, the view the layout's size with touch, or with {phone: true}
// the phone's; {serviceWorkers: 'block'} lets the test route the page's own
// requests. close({keepProfile: true}) leaves the profile for a restart.
async function launch(profile = fs.mkdtempSync(path.join(os.tmpdir(), 'maqamkeys-chromium-')), extraArgs = [],
  {phone = false, serviceWorkers = 'allow'} = {}) {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', ...extraArgs];
  // Chromium refuses to start as root with its sandbox.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const view = phone ? PHONE : {viewport: {width: 1280, height: 720}, hasTouch: true};
  const context = await chromium.launchPersistentContext(profile, {executablePath: chromiumPath(), args,
    headless: true, serviceWorkers, ...view});
  return {
    profile,
    context,
    newPage: () => context.newPage(),
    close: async ({keepProfile = false} = {}) => {
      await context.close();
      if (!keepProfile) fs.rmSync(profile, {recursive: true, force: true});
    }
  };
}

// Slows a page's main thread down as the phone's (DevTools' CPU throttling).
async function throttle(page, rate = PHONE_CPU_SLOWDOWN) {
  if (!page.mkSession) page.mkSession = await page.context().newCDPSession(page);
  await page.mkSession.send('Emulation.setCPUThrottlingRate', {rate});
}

// The memory of a browser's renderer processes (kB, from /proc: the
// proportional set size, shared pages split among their users), the
// largest first: [{pid, pss, rss}]. The browser is the one started on
// `profile`; its own pages (the browser's user interface) are left out.
function rendererMemory(profile) {
  const out = [];
  for (const pid of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      // Processes forked from chromium's zygote join their arguments with spaces.
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
      if (!cmd.includes('--type=renderer') || !cmd.includes(`--user-data-dir=${profile}`) ||
          cmd.includes('--top-chrome-webui')) continue;
      const roll = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const kb = (name) => Number((new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(roll) || [])[1] || 0);
      out.push({pid: Number(pid), pss: kb('Pss'), rss: kb('Rss')});
    } catch (e) { /* gone */ }
  }
  return out.sort((a, b) => b.pss - a.pss);
}

// The built page (scripts/web.sh --no-serve makes it).
const SITE = process.env.MK_SITE || path.resolve(__dirname, '../../../build-web/site');

async function servePage(root = SITE) {
  if (!fs.existsSync(path.join(root, 'maqamkeys.wasm'))) throw new Error(`no built page in ${root}`);
  const server = await serve(root, 0, '127.0.0.1');
  return {server, url: `http://127.0.0.1:${server.address().port}/`};
}

// Opens the page and waits until the app draws; `before` runs in the page
// before its own scripts (the deployment's settings, a browser without
// IndexedDB).
async function openApp(browser, url, before) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  if (before) await page.addInitScript(before);
  await page.goto(url);
  await waitFrames(page, 5, 60000);
  return page;
}

async function waitFrames(page, n, timeout = 10000) {
  const start = await page.evaluate(() => (window.MKWeb && MKWeb.frames) || 0);
  await page.waitForFunction((t) => window.MKWeb && MKWeb.frames >= t, start + n, {timeout});
}

async function waitScreen(page, name, timeout = 20000) {
  await page.waitForFunction((s) => window.MKWeb && MKWeb.frames > 0 && MKWeb.screen() === s, name, {timeout});
}

// Where the page draws the layout: page pixels per layout unit and the
// layout's top-left corner in the page (taken once the app has drawn).
async function view(page) {
  if (page.mkView) return page.mkView;
  const v = await page.evaluate(() => {
    const d = window.MKWeb && MKWeb.draw;
    if (!d || !MKWeb.presented) return null;
    const k = d.canvas.clientWidth / d.canvas.width;
    return {s: d.scale * k, x: d.ox * k, y: d.oy * k};
  });
  if (v) page.mkView = v;
  return v || {s: 1, x: 0, y: 0};
}

// Touches through Input.dispatchTouchEvent, in layout units.
// One DevTools session per page: it keeps the touches that are down.
async function touch(page, type, points) {
  if (!page.mkSession) page.mkSession = await page.context().newCDPSession(page);
  const v = await view(page);
  await page.mkSession.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([x, y], i) => ({x: v.x + x * v.s, y: v.y + y * v.s, id: i, radiusX: 4, radiusY: 4, force: 1}))
  });
}

async function tap(page, x, y) {
  await touch(page, 'touchStart', [[x, y]]);
  await waitFrames(page, 2);
  await touch(page, 'touchEnd', []);
  await waitFrames(page, 2);
}

// The pixels of a layout rectangle of the canvas (RGBA rows).
async function pixels(page, x, y, w, h) {
  return page.evaluate(([x, y, w, h]) => {
    const c = document.getElementById('canvas'), d = MKWeb.draw, s = d.scale;
    const copy = document.createElement('canvas');
    copy.width = Math.round(w * s);
    copy.height = Math.round(h * s);
    copy.getContext('2d').drawImage(c, x * s + d.ox, y * s + d.oy, w * s, h * s, 0, 0, copy.width, copy.height);
    return Array.from(copy.getContext('2d').getImageData(0, 0, copy.width, copy.height).data);
  }, [x, y, w, h]);
}

// Waits up to `frames` frames for a layout rectangle to differ from
// `before` by more than `threshold` (or, with `same`, to come back to it).
async function waitPixels(page, rect, before, {threshold = 8, same = false, frames = 60} = {}) {
  let d = 0;
  for (let i = 0; i < frames; i++) {
    d = difference(before, await pixels(page, ...rect));
    if (same ? d < threshold : d > threshold) return d;
    await waitFrames(page, 1);
  }
  return d;
}

// The pixels of a layout rectangle once they stay the same for 5 frames
// (whatever was still arriving or fading there has settled).
async function settledPixels(page, rect, frames = 120) {
  let last = await pixels(page, ...rect), still = 0;
  for (let i = 0; i < frames && still < 5; i++) {
    await waitFrames(page, 1);
    const now = await pixels(page, ...rect);
    still = difference(last, now) === 0 ? still + 1 : 0;
    last = now;
  }
  return last;
}

// Mean absolute difference of two pixel arrays, 0..255.
function difference(a, b) {
  let sum = 0;
  for (let i = 0; i < a.length; i++) sum += Math.abs(a[i] - b[i]);
  return sum / a.length;
}

module.exports = {launch, throttle, rendererMemory, PHONE, PHONE_CPU_SLOWDOWN, servePage, openApp, waitFrames, waitScreen, touch, tap, pixels, settledPixels, waitPixels,
  difference, SITE};
