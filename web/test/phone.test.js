// The page on the phone it is judged on (844 x 390 CSS pixels at scale 3,
// touch): the frame rules stay exact when the phone cannot draw every
// frame, and a key whose sound is still on its way plays only while held.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const b = require('./support/browser.js');
const app = require('./support/app.js');

let site;
test.before(async () => { site = await b.servePage(); });
test.after(() => site?.server.close());

test('frames stay 60 a second by the clock when the phone draws fewer', async () => {
  const browser = await b.launch(undefined, [], {phone: true});
  try {
    const page = await app.mainScreen(await b.openApp(browser, site.url));
    // A phone much slower than the one the page is judged on: it cannot draw
    // every frame, but frame-counted timers must not stretch.
    await b.throttle(page, 20);
    // The page's own animation frames, to tell a stall of the whole page
    // (longer than the quarter second that frames are made up for) from
    // frames dropped.
    await page.evaluate(() => {
      window.TICKS = [];
      const tick = (t) => { TICKS.push(t); requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
    });
    const from = await page.evaluate(() => ({frames: MKWeb.frames, presented: MKWeb.presented, at: performance.now()}));
    await b.tap(page, ...app.main.RECORD);  // the screen changes as it runs
    await page.waitForFunction((f) => performance.now() - f.at > 4000, from, {timeout: 30000, polling: 250});
    const to = await page.evaluate(() => ({frames: MKWeb.frames, presented: MKWeb.presented, at: performance.now(),
      stalled: TICKS.slice(1).reduce((sum, t, i) => sum + (t - TICKS[i] > 250 ? t - TICKS[i] - 250 : 0), 0)}));
    const seconds = (to.at - from.at - to.stalled) / 1000;
    const rate = (to.frames - from.frames) / seconds;
    if (process.env.MK_VERBOSE) console.log({rate, drawn: (to.presented - from.presented) / seconds, stalled: to.stalled});
    assert.ok(Math.abs(rate - 60) < 3, `${rate.toFixed(1)} frames a second`);
    // Only the last of the frames run in one animation frame is drawn.
    assert.ok(to.presented - from.presented <= to.frames - from.frames);
  } finally {
    await browser.close();
  }
});

test('a key whose sound is on its way plays when it arrives only while the finger is down', async () => {
  // The page's own requests held back (no service worker in between), as
  // on a slow link: the first two keys' samples arrive when released.
  const browser = await b.launch(undefined, [], {phone: true, serviceWorkers: 'block'});
  try {
    const held = {};
    const page = await browser.newPage();
    for (const name of ['Piano0', 'Piano1']) {
      held[name] = new Promise((release) => {
        page.route(`**/sounds/${name}.ogg`, async (route) => { await new Promise((r) => { held[name] = r; release(); }); route.continue(); });
      });
    }
    await page.goto(site.url);
    await b.waitScreen(page, 'Intro_r', 60000);
    await b.tap(page, ...app.START);
    await b.waitScreen(page, 'main_r');
    await Promise.all([held.Piano0, held.Piano1]);  // both requests are held now
    // Key 0: tapped and lifted before its sound is there; key 1: held.
    await b.touch(page, 'touchStart', [app.keyCentre(0)]);
    await b.waitFrames(page, 3);
    await b.touch(page, 'touchEnd', []);
    await b.waitFrames(page, 2);
    await b.touch(page, 'touchStart', [app.keyCentre(1)]);
    await b.waitFrames(page, 3);
    const from = await page.evaluate(() => MKWeb.sound.log.length);
    held.Piano0();
    held.Piano1();
    await page.waitForFunction(() => ['Piano0', 'Piano1'].every((n) => MKWeb.sound.sounds.some((s) => s && s.name === n && s.status === 'ready')));
    await b.waitFrames(page, 3);
    const started = await page.evaluate((n) => MKWeb.sound.log.slice(n).map((s) => s.name), from);
    assert.deepStrictEqual(started, ['Piano1']);
    await b.touch(page, 'touchEnd', []);
  } finally {
    await browser.close();
  }
});
