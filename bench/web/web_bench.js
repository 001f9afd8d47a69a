#!/usr/bin/env node
// The web app in headless chromium on the phone it is judged on (844 x 390
// CSS pixels at scale 3, touch, the CPU throttled 4x), with its peers in the
// same run:
//   load     bytes and time of a first visit over a 1.6 Mbit/s link, the
//            page served compressed against the same page uncompressed;
//            the repeat visit (service worker);
//   memory   the renderer's proportional set size after every instrument
//            was chosen and every screen opened, then after the browser's
//            memory-pressure signal (what a phone's system sends before it
//            ends a tab), against a blank page's renderer;
//   frames   frames drawn a second while a song plays on the main, training
//            and staff screens, against a bare page redrawing a rectangle of
//            a canvas of the same size every frame;
//   latency  touch to sound: from the touch event's own timestamp to the
//            moment its sample reaches the output (the audio context's
//            output timestamp, its output latency included), the app as it
//            ships (notes on arrival) and with ?fast=0, against a bare
//            WebAudio page starting a sample in its touch handler, with and
//            without an animation-frame loop.
// Usage: node bench/web/web_bench.js [--touches N] [--only load,memory,frames,latency]
//        (after scripts/web.sh --no-serve)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const b = require('../../web/test/support/browser.js');
const app = require('../../web/test/support/app.js');
const {serve} = require('../../web/serve.js');

const args = process.argv.slice(2);
const arg = (name, def) => { const i = args.indexOf(name); return i >= 0 && i + 1 < args.length ? args[i + 1] : def; };
const touches = Number(arg('--touches', 40));
const only = new Set(arg('--only', 'load,memory,frames,latency').split(','));
const CPU = b.PHONE_CPU_SLOWDOWN;
// The slow link of the load: 1.6 Mbit/s down, 750 kbit/s up, 150 ms round trip.
const LINK = {offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8};

const median = (v) => { const s = [...v].sort((x, y) => x - y); return s.length ? s[Math.floor((s.length - 1) / 2)] : NaN; };
const pct = (v, q) => { const s = [...v].sort((x, y) => x - y); return s.length ? s[Math.min(s.length - 1, Math.ceil(q * s.length) - 1)] : NaN; };
const fmt = (x, d = 1) => (Number.isFinite(x) ? x.toFixed(d) : 'n/a');
const mb = (kb) => fmt(kb / 1024, 0);

async function phone(fn) {
  const browser = await b.launch(undefined, [], {phone: true});
  try { return await fn(browser); } finally { await browser.close(); }
}

// A first visit over the slow link: bytes over the wire and the time to the
// intro screen's first frame; then a repeat visit.
async function firstVisit(url) {
  return phone(async (browser) => {
    const page = await browser.newPage();
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', LINK);
    let bytes = 0;
    cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
    const t0 = Date.now();
    await page.goto(url);
    await b.waitScreen(page, 'Intro_r', 180000);
    const first = {bytes, ms: Date.now() - t0};
    // The service worker takes the shell in; the next visit comes from it.
    await page.waitForFunction(() => !!navigator.serviceWorker.controller, null, {timeout: 180000});
    bytes = 0;
    const t1 = Date.now();
    await page.reload();
    await b.waitScreen(page, 'Intro_r', 180000);
    return {first, again: {bytes, ms: Date.now() - t1}};
  });
}

async function load(site, plain) {
  const packed = await firstVisit(site.url), raw = await firstVisit(plain);
  return [
    `load (phone, ${LINK.downloadThroughput * 8 / 1e6} Mbit/s, ${LINK.latency} ms round trip; to the intro's first frame)`,
    `  first visit, compressed     ${fmt(packed.first.bytes / 1e6, 2)} MB  ${fmt(packed.first.ms / 1000)} s`,
    `  first visit, uncompressed   ${fmt(raw.first.bytes / 1e6, 2)} MB  ${fmt(raw.first.ms / 1000)} s   (peer: the same page)`,
    `  repeat visit                ${fmt(packed.again.bytes / 1e6, 2)} MB  ${fmt(packed.again.ms / 1000)} s   (service worker)`
  ];
}

// Every instrument chosen (each with all its samples in) and every screen
// opened, then the renderer's memory.
async function memory(site) {
  const blank = await phone(async (browser) => {
    const page = await browser.newPage();
    await page.goto('about:blank');
    await page.waitForTimeout(2000);
    return b.rendererMemory(browser.profile)[0];
  });
  return phone(async (browser) => {
    const page = await browser.newPage();
    await page.goto(site.url);
    await b.throttle(page, CPU);
    await app.mainScreen(page);
    await b.tap(page, ...app.main.GOTO_TONE);
    await b.waitScreen(page, 'Tone');
    for (let p = 0; p < app.INSTRUMENTS; p++) {
      await b.tap(page, ...app.instrumentButton(p));
      await b.waitFrames(page, 3);
      await app.waitSoundsInUse(page);
    }
    await b.tap(page, ...app.SCREENS[0].back);
    await b.waitScreen(page, 'main_r');
    for (const screen of app.SCREENS.slice(1)) await app.visit(page, screen);
    await b.waitFrames(page, 120);
    const after = b.rendererMemory(browser.profile)[0];
    const inside = await page.evaluate(() => ({pictures: MKWeb.draw.decodedBytes, sounds: MKWeb.sound.decodedBytes,
      heap: Module._sbrk(0), js: performance.memory ? performance.memory.usedJSHeapSize : 0}));
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Memory.simulatePressureNotification', {level: 'critical'});
    await b.waitFrames(page, 120);
    const pressed = b.rendererMemory(browser.profile)[0];
    // The piano again: the largest instrument (25 samples ringing up to 18 s).
    await b.tap(page, ...app.main.instrumentSlot(0));
    await b.waitFrames(page, 3);
    await app.waitSoundsInUse(page);
    await b.waitFrames(page, 120);
    const piano = b.rendererMemory(browser.profile)[0];
    return [
      `memory (phone, CPU x${CPU}; renderer, MB)  after all ${app.INSTRUMENTS} instruments and ${app.SCREENS.length} screens: ` +
        `PSS ${mb(after.pss)} (RSS ${mb(after.rss)}); after the memory-pressure signal: PSS ${mb(pressed.pss)}; ` +
        `with the piano chosen again: PSS ${mb(piano.pss)}   ` +
        `(peer: a blank page's renderer in a browser of its own, PSS ${mb(blank.pss)})`,
      `  held by the page: decoded pictures ${fmt(inside.pictures / 1e6, 0)} MB, decoded samples ${fmt(inside.sounds / 1e6, 0)} MB, ` +
        `WebAssembly heap in use ${fmt(inside.heap / 1e6, 0)} MB, JavaScript heap ${fmt(inside.js / 1e6, 0)} MB`
    ];
  });
}

// The page as it runs from its second visit on: the sound bank's
// background download (of a first visit) is over.
async function bankDone(page) {
  await page.waitForFunction(() => MKWeb.offline.done, null, {timeout: 300000, polling: 500});
}

// Frames drawn a second over 3 s on the page's clock, the frames the app
// ran (60 by its rules) and the main-thread work of each.
async function rate(page) {
  await page.evaluate(() => { MKWeb.frameTimes = []; MKWeb.benchFrom = [MKWeb.frames, MKWeb.presented, performance.now()]; });
  await page.waitForFunction(() => performance.now() - MKWeb.benchFrom[2] > 3000, null, {polling: 100});
  return page.evaluate(() => {
    const [f, p, t] = MKWeb.benchFrom, s = (performance.now() - t) / 1000;
    return {drawn: (MKWeb.presented - p) / s, run: (MKWeb.frames - f) / s, work: MKWeb.frameTimes.slice()};
  });
}

async function frames(site) {
  return phone(async (browser) => {
    const page = await browser.newPage();
    await page.goto(site.url);
    await b.waitScreen(page, 'Intro_r', 60000);
    await app.storeSong(page, 'bench');
    await page.reload();
    await b.throttle(page, CPU);
    await app.mainScreen(page);
    await bankDone(page);
    await b.tap(page, ...app.main.GOTO_MUSIC);
    await b.waitScreen(page, 'music');
    await b.tap(page, 194, 116);  // the list's first song
    await b.waitScreen(page, 'main_r');
    const out = [];
    await b.tap(page, ...app.main.PLAY);
    out.push(['main screen, playing', await rate(page)]);
    await b.tap(page, 1087, 30);
    await b.waitScreen(page, 'Training');
    await b.tap(page, 69, 72);  // its play button
    out.push(['training, falling notes', await rate(page)]);
    await b.tap(page, 1180, 35);
    await b.waitScreen(page, 'main_r');
    await b.tap(page, 839, 30);
    await b.waitScreen(page, 'notat_r');
    await b.tap(page, 216, 30);  // its play button
    out.push(['staff, scrolling', await rate(page)]);
    const scale = await page.evaluate(() => MKWeb.draw.maxScale);
    await page.goto(site.url + 'bench-peer.html?canvas=' + scale);
    await b.throttle(page, CPU);
    await page.evaluate(() => { PEER.from = [PEER.frames, performance.now()]; });
    await page.waitForFunction(() => performance.now() - PEER.from[1] > 3000, null, {polling: 100});
    const peer = await page.evaluate(() => (PEER.frames - PEER.from[0]) / ((performance.now() - PEER.from[1]) / 1000));
    return [`frames (phone, CPU x${CPU}, canvas at ${scale} pixels a layout unit; drawn a second, the app's own frames a second, main-thread ms a frame)`]
      .concat(out.map(([what, r]) => `  ${what.padEnd(26)} ${fmt(r.drawn)} drawn/s  ${fmt(r.run)} run/s  ` +
        `work median ${fmt(median(r.work), 2)} p99 ${fmt(pct(r.work, 0.99), 2)}`))
      .concat([`  bare canvas page (peer)    ${fmt(peer)} drawn/s`]);
  });
}

// Touch to sound over `n` touches at `point` (layout units on the app, page
// pixels on a peer); the page's BENCH_STARTS() lists the starts so far,
// each with its touch's time and its output time.
async function latency(page, n, point) {
  const out = [];
  for (let i = 0; i < n; i++) {
    const before = await page.evaluate(() => BENCH_STARTS().length);
    await b.touch(page, 'touchStart', [point]);
    await page.waitForFunction((m) => BENCH_STARTS().length > m, before, {timeout: 5000}).catch(() => {});
    await page.waitForTimeout(50);
    await b.touch(page, 'touchEnd', []);
    await page.waitForTimeout(50);
    const s = (await page.evaluate(() => BENCH_STARTS())).slice(before).find((e) => e.outputTime != null);
    if (s) out.push(s.outputTime - s.press);
  }
  return out;
}

async function touchToSound(site) {
  return phone(async (browser) => {
    const appPage = async (query) => {
      const page = await browser.newPage();
      await page.goto(site.url + query);
      await b.throttle(page, CPU);
      await app.mainScreen(page);
      await bankDone(page);
      await page.evaluate(() => { window.BENCH_STARTS = () => MKWeb.sound.log.filter((s) => s.name === 'Piano0'); });
      return {page, point: app.keyCentre(0), v: [], lags: () => page.evaluate(() => MKWeb.input.lags.slice())};
    };
    const peerPage = async (query) => {
      const page = await browser.newPage();
      await page.goto(site.url + 'bench-peer.html' + query);
      await b.throttle(page, CPU);
      await page.waitForFunction(() => PEER.ready, null, {timeout: 30000});
      await page.evaluate(() => { window.BENCH_STARTS = () => PEER.log; });
      return {page, point: [400, 300], v: [], lags: () => page.evaluate(() => PEER.log.map((e) => e.lag))};
    };
    const sides = [await appPage(''), await appPage('?fast=0'), await peerPage(''), await peerPage('?raf=1')];
    // Rounds of a few touches on each page in turn, so that the machine's
    // load, which drifts, weighs on all alike.
    const rounds = 8;
    for (let r = 0; r < rounds; r++) {
      for (const side of sides) {
        await side.page.bringToFront();
        side.v.push(...await latency(side.page, Math.ceil(touches / rounds), side.point));
      }
    }
    const [arrival, framed, bare, bareRaf] = sides;
    const info = await arrival.page.evaluate(() => ({base: MKWeb.sound.ctx.baseLatency, output: MKWeb.sound.ctx.outputLatency,
      rate: MKWeb.sound.ctx.sampleRate}));
    const appLags = await arrival.lags(), rafLags = await bareRaf.lags();
    const line = (what, v) => `  ${what.padEnd(36)} median ${fmt(median(v))} p99 ${fmt(pct(v, 0.99))}`;
    return [
      `touch to sound (phone, CPU x${CPU}, ms, ${arrival.v.length} touches each, in ${rounds} rounds; audio context: ` +
        `base ${fmt(info.base * 1000)} ms, output ${fmt(info.output * 1000)} ms, ${info.rate} Hz)`,
      line('app, notes on arrival (as it ships)', arrival.v),
      line('app, note in the frame (?fast=0)', framed.v),
      line('bare WebAudio page (peer)', bare.v),
      line('the same with a frame loop (peer)', bareRaf.v),
      `  app / bare frame-loop page: ${fmt(median(arrival.v) / median(bareRaf.v), 2)}x; the touch waited for the page's ` +
        `thread: app median ${fmt(median(appLags))} ms, bare frame-loop page ${fmt(median(rafLags))} ms`
    ];
  });
}

(async () => {
  const site = await b.servePage();
  const plain = await serve(b.SITE, 0, '127.0.0.1', {compress: false});
  fs.copyFileSync(path.join(__dirname, 'peer.html'), path.join(b.SITE, 'bench-peer.html'));
  const report = [`maqamkeys web benchmarks, headless chromium (Debian's, --disable-gpu), ${os.cpus().length} cores, ` +
    `load average ${os.loadavg()[0].toFixed(1)} at the start`];
  try {
    if (only.has('load')) report.push(...await load(site, `http://127.0.0.1:${plain.address().port}/`));
    if (only.has('memory')) report.push(...await memory(site));
    if (only.has('frames')) report.push(...await frames(site));
    if (only.has('latency')) report.push(...await touchToSound(site));
  } finally {
    site.server.close();
    plain.close();
    fs.rmSync(path.join(b.SITE, 'bench-peer.html'), {force: true});
  }
  report.push(`load average ${os.loadavg()[0].toFixed(1)} at the end`);
  console.log(report.join('\n'));
})().catch((e) => { console.error(e); process.exit(1); });
