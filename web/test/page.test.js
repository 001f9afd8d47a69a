// The web app in headless chromium: the intro, touches on keys with their
// sounds, a saved song across a reload, the Arabic texts on screen.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const b = require('./support/browser.js');
const {START, main, keyCentre, keyArea, answerDialog} = require('./support/app.js');

const {E_TOGGLE, RECORD, SAVE, GOTO_MUSIC, GOTO_SING} = main;
const REC_RECORD = [552, 332], REC_PLAY = [640, 336], REC_STOP = [725, 332];  // the voice recorder
// A quarter tone below: the ratio the app gives E with its toggle set.
const QUARTER_TONE_DOWN = 0.9715318;

const shots = process.env.MK_SHOTS || path.resolve(__dirname, '../../build-web/test-shots');

let browser, site;
test.before(async () => {
  browser = await b.launch();
  site = await b.servePage();
  fs.mkdirSync(shots, {recursive: true});
});
test.after(async () => {
  await browser?.close();
  site?.server.close();
});

// The main screen with the piano's samples there (fetched and decoded).
async function mainScreen(on = browser) {
  return require('./support/app.js').mainScreen(await b.openApp(on, site.url));
}

test('the page shows the intro, its pictures decoded and no error, and icons of the logo', async () => {
  const page = await b.openApp(browser, site.url);
  await b.waitScreen(page, 'Intro_r');
  await b.waitFrames(page, 30);
  await page.screenshot({path: path.join(shots, 'intro.png')});
  const px = await b.pixels(page, 0, 0, 1280, 720);
  let lit = 0;
  for (let i = 0; i < px.length; i += 4) if (px[i] + px[i + 1] + px[i + 2] > 60) lit++;
  assert.ok(lit > px.length / 4 / 2, `only ${lit} lit pixels: the intro is not drawn`);
  // Every icon of the manifest shows the logo, not the bare background.
  const icons = await page.evaluate(async () => {
    const manifest = await (await fetch('manifest.webmanifest')).json();
    return Promise.all(manifest.icons.map(async (icon) => {
      const bmp = await createImageBitmap(await (await fetch(icon.src)).blob());
      const c = document.createElement('canvas');
      c.width = bmp.width;
      c.height = bmp.height;
      const g = c.getContext('2d');
      g.drawImage(bmp, 0, 0);
      const d = g.getImageData(0, 0, c.width, c.height).data;
      let ink = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i] + d[i + 1] + d[i + 2] > 120) ink++;
      return {src: icon.src, sizes: icon.sizes, size: `${bmp.width}x${bmp.height}`, ink: ink / (d.length / 4)};
    }));
  });
  assert.deepStrictEqual(icons.map((i) => i.sizes).sort(), ['192x192', '192x192', '512x512', '512x512']);
  for (const icon of icons) {
    assert.strictEqual(icon.size, icon.sizes, icon.src);
    assert.ok(icon.ink > 0.1, `${icon.src}: ${(100 * icon.ink).toFixed(1)} % of it drawn`);
  }
  // The code came compressed (web/serve.js sends the precompressed copy).
  const wasm = await page.evaluate(() => performance.getEntriesByType('resource').filter((e) => /maqamkeys\.wasm$/.test(e.name))
    .map((e) => ({encoded: e.encodedBodySize, decoded: e.decodedBodySize}))[0]);
  assert.ok(wasm && wasm.encoded > 0 && wasm.encoded < wasm.decoded / 2, JSON.stringify(wasm));
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

test('a touch on a key draws it pressed and starts its sound at the quarter-tone ratio', async () => {
  const page = await mainScreen();
  await b.tap(page, ...E_TOGGLE);
  const before = await b.settledPixels(page, keyArea(2));
  const logged = await page.evaluate(() => MKWeb.sound.log.length);
  await b.touch(page, 'touchStart', [keyCentre(2)]);
  assert.ok(await b.waitPixels(page, keyArea(2), before) > 8, 'the key does not look pressed');
  await page.screenshot({path: path.join(shots, 'key-pressed.png')});
  const starts = await page.evaluate((n) => MKWeb.sound.log.slice(n), logged);
  const e1 = starts.filter((s) => s.name === 'Piano2');
  assert.strictEqual(e1.length, 1, JSON.stringify(starts));
  assert.ok(Math.abs(e1[0].rate - QUARTER_TONE_DOWN) < 1e-6, `rate ${e1[0].rate}`);
  assert.strictEqual(await page.evaluate(() => MKWeb.sound.ctx.state), 'running');
  await b.touch(page, 'touchEnd', []);
  const left = await b.waitPixels(page, keyArea(2), before, {threshold: 2, same: true, frames: 120});
  assert.ok(left < 2, `the key stays pressed (${left})`);
  await page.close();
});

test('the sampler loops the loop region, fades linearly, stops with the de-click ramp and ends a faded loop', async () => {
  const page = await mainScreen();
  const r = await page.evaluate(async () => {
    const S = MKWeb.sound, id = 4000;
    // Waits on a condition, a few milliseconds at a time (10 s at most).
    const until = async (cond) => {
      for (const end = performance.now() + 10000; !(await cond()) && performance.now() < end;) await new Promise((done) => setTimeout(done, 5));
      return cond();
    };
    const voice = async (inst) => (await S.inspect(id)).voices.find((v) => v.inst === inst);
    // A sustained sound of the bank, on an id of its own.
    S.load(id, 'Accordion0');
    await until(() => S.state(id).status !== 'loading');
    S.play(id, 9001, true);
    await until(async () => !!(await voice(9001)));
    const v = await voice(9001), info = S.index.Accordion0;
    const loop = {on: v.loop, start: v.loopStart, end: v.loopEnd, info};
    // What reaches the output: the sample sounds (its level over a block).
    const tap = S.ctx.createAnalyser();
    S.master.connect(tap);
    const block = new Float32Array(tap.fftSize);
    const level = () => { tap.getFloatTimeDomainData(block); return Math.sqrt(block.reduce((a, x) => a + x * x, 0) / block.length); };
    const sounding = await until(() => level() > 0.01);
    S.setGain(id, 0, 400);
    const from = S.ctx.currentTime;
    // Half-way through the fade by the audio clock.
    await until(() => S.ctx.currentTime - from >= 0.2);
    const probe = await S.inspect(id), mid = probe.gain, expected = 1 - (S.ctx.currentTime - from) / 0.4;
    S.setGain(id, 1, 0);
    S.stop(id);
    const kept = S.instances.has(9001);
    // The stopped voice ramps down and goes, within a few render quanta.
    const gone = await until(async () => !(await voice(9001)));
    const quiet = await until(() => level() < 1e-4);
    // A loop faded to silence without a stop (a released sustained note)
    // ends once its fade is over.
    S.setGain(id, 1, 0);
    S.play(id, 9002, true);
    S.setGain(id, 0, 100);
    const faded = await until(() => !S.instances.has(9002));
    return {loop, sounding, mid, expected, kept, gone, quiet, faded};
  });
  assert.ok(r.loop.on && r.loop.end > r.loop.start && r.loop.start > 0, JSON.stringify(r.loop));
  assert.ok(Math.abs(r.loop.start - r.loop.info.loopStart) < 1e-4 && Math.abs(r.loop.end - r.loop.info.loopEnd) < 1e-4);
  // Where a linear 400 ms fade from 1 to 0 is by then (within a few
  // render quanta of 128 frames).
  assert.ok(r.mid > 0 && r.mid < 1 && Math.abs(r.mid - r.expected) < 0.05, `gain ${r.mid}, expected ${r.expected}`);
  assert.strictEqual(r.kept, false);
  assert.ok(r.sounding, 'nothing reaches the output');
  assert.ok(r.gone && r.quiet, 'the stopped voice plays on');
  assert.ok(r.faded, 'a loop faded to silence keeps playing');
  await page.close();
});

test('a ten-note chord of two loud voices stays under the output ceiling: the master stage of every output', async () => {
  const page = await mainScreen();
  const r = await page.evaluate(async () => {
    const S = MKWeb.sound;
    const until = async (cond) => {
      for (const end = performance.now() + 10000; !(await cond()) && performance.now() < end;) await new Promise((done) => setTimeout(done, 5));
      return cond();
    };
    const names = [];
    for (let k = 0; k < 5; k++) names.push('Aud' + (7 + k), 'Kanoon' + (7 + k));
    names.forEach((name, i) => S.load(6000 + i, name));
    await until(() => names.every((_, i) => S.state(6000 + i).status === 'ready'));
    const tap = S.ctx.createAnalyser(), block = new Float32Array(tap.fftSize);
    S.master.connect(tap);
    let peak = 0, limited = 1, stage = true;
    names.forEach((_, i) => { S.setGain(6000 + i, 1, 0); S.play(6000 + i, 9100 + i, false); });
    for (const end = performance.now() + 1500; performance.now() < end;) {
      tap.getFloatTimeDomainData(block);
      for (const x of block) peak = Math.max(peak, Math.abs(x));
      const master = (await S.inspect(6000)).master;
      if (master === null) stage = false;
      else limited = Math.min(limited, master);
      await new Promise((done) => setTimeout(done, 10));
    }
    return {peak, limited, stage, ready: names.map((_, i) => S.state(6000 + i).status)};
  });
  const ceiling = Math.pow(10, -1 / 20);  // -1 dBTP
  assert.ok(r.stage, 'the sampler runs without its master stage');
  assert.ok(r.limited < 0.9, `the limiter held back by ${r.limited}: ${JSON.stringify(r.ready)}`);
  assert.ok(r.peak > 0.5 && r.peak <= ceiling + 1e-4, `peak ${r.peak} against the ceiling ${ceiling}`);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

test('a page without AudioWorklet (not served securely) plays the same sampler on its own thread', async () => {
  const page = await require('./support/app.js').mainScreen(await b.openApp(browser, site.url, () => {
    Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', {get: () => undefined});
  }));
  const heard = await page.evaluate(async () => {
    const S = MKWeb.sound, tap = S.ctx.createAnalyser(), block = new Float32Array(tap.fftSize);
    S.master.connect(tap);
    S.setGain(S.sounds.find((s) => s && s.name === 'Piano0').id, 1, 0);
    window.LEVEL = () => { tap.getFloatTimeDomainData(block); return Math.max(...block.map(Math.abs)); };
    return !!S.pageNode;
  });
  assert.ok(heard, 'the sampler did not start on the page');
  const started = await require('./support/app.js').playKey(page, 0);
  assert.ok(started.includes('Piano0'), JSON.stringify(started));
  await page.waitForFunction(() => LEVEL() > 0.01, null, {timeout: 5000});
  await page.close();
});

test('a note started on arrival has its octave at once: its first pitch is the one the frames keep', async () => {
  const page = await mainScreen();
  await b.tap(page, ...main.OCTAVE);
  const from = await page.evaluate(() => MKWeb.sound.log.length);
  await b.touch(page, 'touchStart', [keyCentre(0)]);
  await page.waitForFunction((n) => MKWeb.sound.log.slice(n).some((s) => s.name === 'Piano0'), from);
  await b.waitFrames(page, 5);
  const r = await page.evaluate(async (n) => {
    const start = MKWeb.sound.log.slice(n).find((s) => s.name === 'Piano0');
    const id = MKWeb.sound.sounds.find((s) => s && s.name === 'Piano0').id;
    const voice = (await MKWeb.sound.inspect(id)).voices.find((v) => v.id === id);
    return {first: start.rate, held: voice && voice.pitch};
  }, from);
  await b.touch(page, 'touchEnd', []);
  assert.ok(Math.abs(r.first - 2) < 1e-6, `the note started at ${r.first}`);
  assert.ok(Math.abs(r.held - r.first) < 1e-6, `started at ${r.first}, held at ${r.held}`);
  await page.close();
});

test('two touches hold two keys, each with its sound', async () => {
  const page = await mainScreen();
  const keys = [0, 4];
  const before = [];
  for (const k of keys) before.push(await b.settledPixels(page, keyArea(k)));
  const logged = await page.evaluate(() => MKWeb.sound.log.length);
  await b.touch(page, 'touchStart', keys.map(keyCentre));
  for (const [i, k] of keys.entries())
    assert.ok(await b.waitPixels(page, keyArea(k), before[i]) > 8, `key ${k} does not look pressed`);
  const names = await page.evaluate((n) => MKWeb.sound.log.slice(n).map((s) => s.name), logged);
  assert.deepStrictEqual(names.filter((n) => /^Piano\d+$/.test(n)).sort(), ['Piano0', 'Piano4']);
  const sounding = await page.evaluate(() => [...MKWeb.sound.instances.values()].map((i) => MKWeb.sound.sounds[i.id].name));
  assert.ok(sounding.includes('Piano0') && sounding.includes('Piano4'), JSON.stringify(sounding));
  await b.touch(page, 'touchEnd', []);
  await page.close();
});

test('the computer keyboard plays the keys by position', async () => {
  const page = await mainScreen();
  const before = await b.settledPixels(page, keyArea(1));
  const logged = await page.evaluate(() => MKWeb.sound.log.length);
  await page.keyboard.down('x');  // the second key of the lower letter row: D1
  assert.ok(await b.waitPixels(page, keyArea(1), before) > 8, 'the key does not look pressed');
  const names = await page.evaluate((n) => MKWeb.sound.log.slice(n).map((s) => s.name), logged);
  assert.deepStrictEqual(names.filter((n) => /^Piano\d+$/.test(n)), ['Piano1']);
  await page.keyboard.up('x');
  await page.close();
});

// The song list's texts on the music screen, from the intro on.
async function songList(page) {
  await b.waitScreen(page, 'Intro_r', 60000);
  await b.tap(page, ...START);
  await b.waitScreen(page, 'main_r');
  await b.tap(page, ...GOTO_MUSIC);
  await b.waitScreen(page, 'music');
  await page.evaluate(() => { MKWeb.draw.texts = []; });
  await b.waitFrames(page, 3);
  return page.evaluate(() => MKWeb.draw.frameTexts);
}

test('a song recorded and saved is still listed after a reload and a browser restart', async () => {
  let own = await b.launch();
  try {
    const page = await mainScreen(own);
    await b.tap(page, ...RECORD);
    await b.touch(page, 'touchStart', [keyCentre(0)]);
    await b.waitFrames(page, 20);
    await b.touch(page, 'touchEnd', []);
    await b.waitFrames(page, 20);
    await b.tap(page, ...RECORD);
    await b.tap(page, ...SAVE);
    // The dialog goes once the song is kept in IndexedDB.
    await answerDialog(page, 'Web song');
    await page.reload();
    let texts = await songList(page);
    await page.screenshot({path: path.join(shots, 'song-list.png')});
    assert.ok(texts.some((t) => t.includes('Web song')), 'after the reload: ' + JSON.stringify(texts));
    await own.close({keepProfile: true});
    own = await b.launch(own.profile);
    const again = await b.openApp(own, site.url);
    texts = await songList(again);
    assert.ok(texts.some((t) => t.includes('Web song')), 'after the restart: ' + JSON.stringify(texts));
  } finally {
    await own.close();
  }
});

test('Arabic texts are drawn joined and in reading order', async () => {
  const page = await mainScreen();
  await page.evaluate(() => { MKWeb.draw.texts = []; });
  await b.waitFrames(page, 3);
  await page.screenshot({path: path.join(shots, 'main-arabic.png')});
  const result = await page.evaluate(async (label) => {
    await MKWeb.fontsReady;
    // The app draws the label shaped (presentation forms) in display order:
    // read back to front and normalised, it is the label as written.
    const drawn = MKWeb.draw.frameTexts.find((t) => [...t.normalize('NFKC')].reverse().join('') === label);
    if (!drawn) return {drawn: null, texts: MKWeb.draw.frameTexts};
    // The same label laid out by the browser itself (its own shaping and
    // bidi) against the app's text through the page's drawing: the glyphs
    // must match pixel for pixel but for anti-aliasing.
    const render = (fn) => {
      const c = document.createElement('canvas');
      c.width = 400; c.height = 80;
      const ctx = c.getContext('2d');
      ctx.fillStyle = '#fff'; ctx.fillRect(0, 0, 400, 80);
      ctx.fillStyle = '#000'; ctx.font = '48px ' + MKWeb.draw.fonts; ctx.textBaseline = 'top';
      fn(ctx);
      return ctx.getImageData(0, 0, 400, 80).data;
    };
    const app = render((ctx) => { ctx.direction = 'ltr'; ctx.fillText('\u202D' + drawn + '\u202C', 10, 10); });
    const browser = render((ctx) => { ctx.direction = 'rtl'; ctx.textAlign = 'left'; ctx.fillText(label, 10, 10); });
    let ink = 0, same = 0;
    for (let i = 0; i < app.length; i += 4) {
      const a = app[i] < 128, bb = browser[i] < 128;
      if (a || bb) { ink++; if (a === bb) same++; }
    }
    // Wrong order or unjoined letters: the two hardly overlap.
    const reversed = render((ctx) => { ctx.direction = 'ltr'; ctx.fillText('\u202D' + [...drawn].reverse().join('') + '\u202C', 10, 10); });
    let inkR = 0, sameR = 0;
    for (let i = 0; i < app.length; i += 4) {
      const a = reversed[i] < 128, bb = browser[i] < 128;
      if (a || bb) { inkR++; if (a === bb) sameR++; }
    }
    return {drawn, overlap: same / Math.max(1, ink), reversedOverlap: sameR / Math.max(1, inkR)};
  }, 'بيانو');
  assert.ok(result.drawn, 'the label is not drawn: ' + JSON.stringify(result.texts));
  if (process.env.MK_VERBOSE) console.log(result);
  assert.ok(result.overlap > 0.9, `the app's text and the browser's own layout differ: ${result.overlap}`);
  assert.ok(result.reversedOverlap < 0.6, `the check cannot tell the order: ${result.reversedOverlap}`);
  await page.close();
});

test('after the first visit the page starts offline, sounds and all', async () => {
  const page = await b.openApp(browser, site.url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await b.waitScreen(page, 'Intro_r');
  await b.tap(page, ...START);
  await b.waitScreen(page, 'main_r');
  await page.waitForFunction(() => MKWeb.sound.sounds.some((s) => s && s.name === 'Piano0' && s.status === 'ready'),
    null, {timeout: 30000});
  await page.context().setOffline(true);
  try {
    await page.reload();
    await b.waitScreen(page, 'Intro_r', 60000);
    await b.tap(page, ...START);
    await b.waitScreen(page, 'main_r');
    await page.waitForFunction(() => MKWeb.sound.sounds.some((s) => s && s.name === 'Piano0' && s.status !== 'loading'),
      null, {timeout: 30000});
    assert.strictEqual(await page.evaluate(() => MKWeb.sound.sounds.find((s) => s && s.name === 'Piano0').status), 'ready');
  } finally {
    await page.context().setOffline(false);
    await page.close();
  }
});

test('the voice recorder records the microphone into its take and plays it back', async () => {
  // Chromium's own test microphone (a tone), granted without asking.
  const own = await b.launch(undefined, ['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream']);
  try {
    const page = await mainScreen(own);
    await b.tap(page, ...GOTO_SING);
    await b.waitScreen(page, 'record_r');
    // The screen's hint comes first, in an HTML dialog read right to left,
    // its button in the interface's language.
    await page.waitForSelector('#mk-dialog button', {state: 'visible'});
    assert.strictEqual(await page.evaluate(() => getComputedStyle(document.querySelector('#mk-dialog p')).direction), 'rtl');
    assert.strictEqual(await page.textContent('#mk-dialog button'), 'موافق');
    await page.click('#mk-dialog button');
    await b.waitFrames(page, 10);
    await b.tap(page, ...REC_RECORD);
    // A second of the microphone, by the app's frames once it records.
    await page.waitForFunction(() => MKWeb.recorder.media && MKWeb.recorder.media.state === 'recording', null, {timeout: 10000});
    await b.waitFrames(page, 60);
    await b.tap(page, ...REC_STOP);
    const take = await page.waitForFunction(() => {
      try { return Array.from(MKWeb.module.FS.readFile('/data/Record_quvitone.wav').slice(0, 4)); } catch (e) { return null; }
    }, null, {timeout: 10000});
    const head = await take.jsonValue();
    const size = await page.evaluate(() => MKWeb.module.FS.stat('/data/Record_quvitone.wav').size);
    // What the browser records: WebM (EBML) or Ogg.
    const webm = head.join(',') === '26,69,223,163', ogg = String.fromCharCode(...head) === 'OggS';
    assert.ok(webm || ogg, `the take starts with ${head}`);
    assert.ok(size > 1000, `a take of ${size} bytes`);
    await b.tap(page, ...REC_PLAY);
    await page.waitForFunction(() => MKWeb.recorder.audio && !MKWeb.recorder.audio.paused, null, {timeout: 10000});
    await page.close();
  } finally {
    await own.close();
  }
});
