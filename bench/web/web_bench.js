#!/usr/bin/env node
// The web app in headless chromium, with its peers in the same run:
//   load      bytes of the first visit and times to the first frame, first
//             visit (empty cache) against a repeat visit (service worker);
//   frame     the app's work per frame in the browser (runtime frame and
//             the canvas calls), main screen idle and with three keys held,
//             against the same frames natively (bench/core bench_frame);
//   latency   touch to sound: from the touch event's own timestamp to the
//             moment its sample reaches the output (the audio context's
//             output timestamp, so its output latency is included), the
//             app with and without the fast press path, against a bare
//             WebAudio page that starts a sample in its touch handler.
// Usage: node bench/web/web_bench.js [--touches N]   (after scripts/web.sh --no-serve)
'use strict';
const fs = require('fs');
const path = require('path');
const {execFileSync} = require('child_process');
const b = require('../../web/test/support/browser.js');

const ROOT = path.resolve(__dirname, '../..');
const args = process.argv.slice(2);
const touches = Number(args[args.indexOf('--touches') + 1]) || 40;

const median = (v) => { const s = [...v].sort((x, y) => x - y); return s.length ? s[Math.floor((s.length - 1) / 2)] : NaN; };
const pct = (v, q) => { const s = [...v].sort((x, y) => x - y); return s.length ? s[Math.min(s.length - 1, Math.ceil(q * s.length) - 1)] : NaN; };
const fmt = (x) => (Number.isFinite(x) ? x.toFixed(2) : 'n/a');

async function load(browser, url) {
  const page = await browser.newPage();
  let bytes = 0;
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Network.enable');
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
  const t0 = Date.now();
  await page.goto(url);
  await page.waitForFunction(() => window.MKWeb && MKWeb.frames > 0 && MKWeb.screen() === 'Intro_r', null, {timeout: 60000});
  const wall = Date.now() - t0;
  const times = await page.evaluate(() => ({started: MK_TIMES.started - MK_TIMES.start}));
  return {page, bytes, wall, started: times.started};
}

// The app's frames for 3 s: the work of each (runtime frame and canvas
// calls), how many frames ran a second and how many drew nothing new.
async function frames(page, hold) {
  await page.evaluate(() => { MKWeb.frameTimes = []; MKWeb.draw.skipped = 0; MKWeb.benchFrames = MKWeb.frames; });
  if (hold) await b.touch(page, 'touchStart', [[44, 650], [214, 650], [385, 650]]);
  await page.waitForTimeout(3000);
  const v = await page.evaluate(() => ({times: MKWeb.frameTimes.slice(), n: MKWeb.frames - MKWeb.benchFrames, skipped: MKWeb.draw.skipped}));
  if (hold) await b.touch(page, 'touchEnd', []);
  return v;
}
const frameLine = (what, f) => `${what} median ${fmt(median(f.times))} p99 ${fmt(pct(f.times, 0.99))} ` +
  `(${(f.n / 3).toFixed(0)} frames/s, ${f.skipped} of ${f.n} unchanged)`;

async function latency(page, startsOf, n) {
  const out = [];
  for (let i = 0; i < n; i++) {
    const before = await page.evaluate(startsOf);
    await b.touch(page, 'touchStart', [[44, 650]]);
    await page.waitForTimeout(60);
    await b.touch(page, 'touchEnd', []);
    await page.waitForTimeout(60);
    const all = await page.evaluate(startsOf);
    const s = all.slice(before.length).find((e) => e.outputTime != null);
    if (s) out.push(s.outputTime - s.press);
  }
  return out;
}

async function appPage(browser, url) {
  const page = await browser.newPage();
  await page.goto(url);
  await b.waitScreen(page, 'Intro_r', 60000);
  await b.tap(page, 640, 517);
  await b.waitScreen(page, 'main_r');
  await page.waitForFunction(() => MKWeb.sound.sounds.some((s) => s && s.name === 'Piano0' && s.status === 'ready'), null, {timeout: 30000});
  return page;
}

(async () => {
  const site = await b.servePage();
  fs.copyFileSync(path.join(__dirname, 'peer.html'), path.join(b.SITE, 'latency-peer.html'));
  const browser = await b.launch();
  const report = [];
  try {
    const first = await load(browser, site.url);
    await first.page.waitForTimeout(3000);  // the service worker installs
    await first.page.close();
    const again = await load(browser, site.url);
    await again.page.close();
    report.push(`load (127.0.0.1, headless chromium)  first visit: ${(first.bytes / 1e6).toFixed(2)} MB, ` +
      `${first.wall} ms to the intro (${fmt(first.started)} ms to the runtime)   ` +
      `repeat visit: ${(again.bytes / 1e6).toFixed(2)} MB over the network, ${again.wall} ms`);

    const page = await appPage(browser, site.url);
    const idle = await frames(page, false), held = await frames(page, true);
    report.push('frame in chromium (ms)  ' + frameLine('idle', idle) + '   ' + frameLine('three keys', held));
    // A whole redraw: every frame drawn again (the canvas calls carried out).
    await page.evaluate(() => { MKWeb.draw.redrawTimes = []; MKWeb.benchForce = setInterval(() => { MKWeb.draw.dirty = true; }, 0); });
    await page.waitForTimeout(2000);
    const redraw = await page.evaluate(() => { clearInterval(MKWeb.benchForce); return MKWeb.draw.redrawTimes; });
    report.push(`whole redraw of the main screen in chromium (ms, ${redraw.length} frames)  median ${fmt(median(redraw))} p99 ${fmt(pct(redraw, 0.99))}`);
    const native = path.join(ROOT, 'build/bench/core/bench_frame');
    if (fs.existsSync(native)) {
      const j = JSON.parse(execFileSync(native, ['--benchmark_format=json', '--benchmark_min_time=0.5']).toString());
      report.push('frame natively, headless backend (ms)  ' +
        j.benchmarks.map((x) => `${x.name} ${(x.real_time / (x.time_unit === 'ns' ? 1e6 : x.time_unit === 'us' ? 1e3 : 1)).toFixed(4)}`).join('   '));
    }
    const slow = await latency(page, () => MKWeb.sound.log.filter((s) => s.name === 'Piano0'), touches);
    await page.close();
    const fastPage = await appPage(browser, site.url + '?fast=1');
    const fast = await latency(fastPage, () => MKWeb.sound.log.filter((s) => s.name === 'Piano0'), touches);
    const lags = await fastPage.evaluate((n) => MKWeb.input.lags.slice(-n), touches);
    const ctxInfo = await fastPage.evaluate(() => ({base: MKWeb.sound.ctx.baseLatency, output: MKWeb.sound.ctx.outputLatency, rate: MKWeb.sound.ctx.sampleRate}));
    await fastPage.close();
    const peer = await browser.newPage();
    await peer.goto(site.url + 'latency-peer.html');
    await peer.waitForFunction(() => PEER.ready, null, {timeout: 30000});
    const bare = await latency(peer, () => PEER.log, touches);
    await peer.goto(site.url + 'latency-peer.html?raf=1');
    await peer.waitForFunction(() => PEER.ready, null, {timeout: 30000});
    const bareRaf = await latency(peer, () => PEER.log, touches);
    await peer.close();
    report.push(`touch to sound (ms, ${touches} touches; audio context: base ${fmt(ctxInfo.base * 1000)} ms, ` +
      `output ${fmt(ctxInfo.output * 1000)} ms, ${ctxInfo.rate} Hz)`);
    report.push(`  app, note in the frame step  median ${fmt(median(slow))} p99 ${fmt(pct(slow, 0.99))}`);
    report.push(`  app, fast press (?fast=1)    median ${fmt(median(fast))} p99 ${fmt(pct(fast, 0.99))}`);
    report.push(`  bare WebAudio page (peer)    median ${fmt(median(bare))} p99 ${fmt(pct(bare, 0.99))}`);
    report.push(`  the same with a frame loop   median ${fmt(median(bareRaf))} p99 ${fmt(pct(bareRaf, 0.99))}`);
    report.push(`  of which the touch waited for the app's thread: median ${fmt(median(lags))} p99 ${fmt(pct(lags, 0.99))}`);
  } finally {
    await browser.close();
    site.server.close();
    fs.rmSync(path.join(b.SITE, 'latency-peer.html'), {force: true});
  }
  console.log(report.join('\n'));
})().catch((e) => { console.error(e); process.exit(1); });
