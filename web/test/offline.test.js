// The page away from the network and without storage: an instrument never
// used online plays offline after a first visit; a sound that failed while
// offline plays once the network is back; a saved song survives the
// browser closing at once; a browser without IndexedDB still plays.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const b = require('./support/browser.js');
const app = require('./support/app.js');

const OUD = app.main.instrumentSlot(3);  // the fourth quick slot: Oud ("Aud")
const isOud = (n) => /^Aud\d+$/.test(n);

let site;
test.before(async () => { site = await b.servePage(); });
test.after(() => site?.server.close());

// A page on its own browser, the service worker in control of it.
async function controlledPage(browser, before) {
  const page = await b.openApp(browser, site.url, before);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => !!navigator.serviceWorker.controller, null, {timeout: 30000});
  return page;
}

test('an instrument never used online plays offline after a first visit', async () => {
  const browser = await b.launch();
  try {
    const page = await controlledPage(browser);
    // The first visit fetches the whole bank in the background.
    await page.waitForFunction(() => MKWeb.offline.done, null, {timeout: 120000});
    await page.context().setOffline(true);
    await page.reload();
    await app.mainScreen(page);
    await b.tap(page, ...OUD);
    await app.waitSoundsInUse(page);
    assert.ok((await app.playKey(page, 0)).some(isOud), 'no oud sound started offline');
    assert.strictEqual(await app.notice(page), '');
  } finally {
    await browser.close();
  }
});

test('a sound that failed while offline plays once the network is back', async () => {
  const browser = await b.launch();
  try {
    // A deployment that does not fetch the bank in the background: only
    // what was used is kept.
    const page = await controlledPage(browser, () => { window.MK_SETTINGS = {server: '', cacheBank: false}; });
    await app.mainScreen(page);
    await page.context().setOffline(true);
    await b.tap(page, ...OUD);
    await page.waitForFunction(() => MKWeb.sound.sounds.some((s) => s && /^Aud\d+$/.test(s.name) && s.status === 'failed'),
      null, {timeout: 30000});
    const silent = await app.playKey(page, 0);
    assert.ok(!silent.some(isOud), JSON.stringify(silent));
    // The key says so, in the interface's language.
    await page.waitForFunction(() => document.getElementById('mk-notice').classList.contains('shown'));
    assert.match(await app.notice(page), /الصوت/);
    await page.context().setOffline(false);
    await app.waitSoundsInUse(page);
    assert.ok((await app.playKey(page, 0)).some(isOud), 'the oud stays silent with the network back');
  } finally {
    await browser.close();
  }
});

test('a song saved and the browser closed at once is listed after a restart', async () => {
  let browser = await b.launch();
  try {
    const page = await app.mainScreen(await b.openApp(browser, site.url));
    await b.tap(page, ...app.main.RECORD);
    await app.playKey(page, 0);
    await b.tap(page, ...app.main.RECORD);
    await b.tap(page, ...app.main.SAVE);
    // The dialog goes when the song is kept: the browser closes right then.
    await app.answerDialog(page, 'Closed at once');
    await browser.close({keepProfile: true});
    browser = await b.launch(browser.profile);
    const again = await b.openApp(browser, site.url);
    await b.waitScreen(again, 'Intro_r');
    await b.tap(again, ...app.START);
    await b.waitScreen(again, 'main_r');
    await b.tap(again, ...app.main.GOTO_MUSIC);
    await b.waitScreen(again, 'music');
    await again.evaluate(() => { MKWeb.draw.texts = []; });
    await b.waitFrames(again, 3);
    const texts = await again.evaluate(() => MKWeb.draw.frameTexts);
    assert.ok(texts.some((t) => t.includes('Closed at once')), JSON.stringify(texts));
  } finally {
    await browser.close();
  }
});

test('the page without IndexedDB starts, says once that songs are not kept, and plays', async (t) => {
  const cases = {
    'no IndexedDB at all': () => { Object.defineProperty(window, 'indexedDB', {value: undefined, configurable: true}); },
    'IndexedDB refusing to open': () => {
      IDBFactory.prototype.open = function () { throw new DOMException('refused', 'SecurityError'); };
    }
  };
  const browser = await b.launch();
  try {
    for (const [name, before] of Object.entries(cases)) {
      await t.test(name, async () => {
        const page = await app.mainScreen(await b.openApp(browser, site.url, before));
        assert.ok((await app.playKey(page, 0)).includes('Piano0'));
        assert.strictEqual(await page.evaluate(() => MKWeb.storage.kept), false);
        assert.ok(await page.evaluate(() => MKWeb.notice.said.noStorage), 'the page did not say that songs are not kept');
        assert.deepStrictEqual(page.errors, []);
        await page.close();
      });
    }
  } finally {
    await browser.close();
  }
});

test('a browser storage too small for offline use is told, and the page plays', async () => {
  const browser = await b.launch();
  try {
    const page = await browser.newPage();
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Storage.overrideQuotaForOrigin', {origin: new URL(site.url).origin, quotaSize: 2 * 1024 * 1024});
    await page.goto(site.url);
    await page.waitForFunction(() => window.MKWeb && MKWeb.notice.said.offlineQuota, null, {timeout: 60000});
    await app.mainScreen(page);
    assert.ok((await app.playKey(page, 0)).includes('Piano0'));
  } finally {
    await browser.close();
  }
});
