// The page's first update of the online library against the library server
// on 127.0.0.1: with the page served by the library server itself at /web/,
// and from another origin that the server lets read its replies (CORS).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const b = require('./support/browser.js');
const {startLibrary, ROOT} = require('./support/library_server.js');

const START = [640, 517];
const GOTO_ONLINE = [193, 30];  // the main screen's online library button
const UPDATE = [866, 598];

const songs = [1, 2].map((n) => fs.readFileSync(path.join(ROOT, `assets-src/library/shareFile0/arb/${n}.ini`), 'utf8'));

let browser;
test.before(async () => { browser = await b.launch(); });
test.after(async () => { await browser?.close(); });

async function firstUpdate(pageUrl, library) {
  for (const [i, song] of songs.entries()) await library.publish(song, i + 1);
  const page = await b.openApp(browser, pageUrl);
  await b.waitScreen(page, 'Intro_r');
  await b.tap(page, ...START);
  await b.waitScreen(page, 'main_r');
  await b.tap(page, ...GOTO_ONLINE);
  await b.waitScreen(page, 'Lab');
  await b.waitFrames(page, 40);
  await b.tap(page, ...UPDATE);
  // The collection is installed: its list names the two published songs.
  const list = await page.waitForFunction(() => {
    try { return MKWeb.module.FS.readFile('/data/PlaylistShareArb1.ini', {encoding: 'utf8'}); } catch (e) { return null; }
  }, null, {timeout: 30000});
  const text = await list.jsonValue();
  assert.match(text, /maxmax0=2/);
  const song = await page.evaluate(() => MKWeb.module.FS.readFile('/data/shareFile1/arb/2.ini', {encoding: 'utf8'}));
  assert.match(song, /\[Keis\]/);
  assert.match(library.log(), /GET \/\/quvinet\/\/update102\.zip 200/);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
}

test('the first update installs the collection from the server that serves the page', async () => {
  const library = await startLibrary(['--web-root', b.SITE]);
  try {
    await firstUpdate(library.url + '/web/', library);
  } finally {
    library.stop();
  }
});

test('the first update installs the collection from a server of another origin', async () => {
  const site = await b.servePage();
  const origin = new URL(site.url).origin;
  const library = await startLibrary(['--cors-origin', origin]);
  try {
    await firstUpdate(`${site.url}?server=${encodeURIComponent(library.url)}`, library);
  } finally {
    library.stop();
    site.server.close();
  }
});
