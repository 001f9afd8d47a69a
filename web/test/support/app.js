// Where the app's controls are (layout units, from core/layout.h) and the
// ways through it that the page's tests and benchmarks share.
'use strict';
const fs = require('fs');
const path = require('path');
const b = require('./browser.js');

const ROOT = path.resolve(__dirname, '../../..');
const START = [640, 517];  // the intro's start button
const main = {
  E_TOGGLE: [577, 299],  // the quarter-tone toggle of E
  RECORD: [750, 360],
  PLAY: [540, 360],
  SAVE: [441, 30],
  GOTO_MUSIC: [317, 30],
  GOTO_SING: [1211, 30],
  GOTO_TONE: [1043, 223],
  OCTAVE: [965, 143],
  // The instrument quick slots: Piano, Gitar, Qanoon, Oud by default.
  instrumentSlot: (i) => [845 + 107 * i + 50, 364]
};
const keyCentre = (k) => [3 + 85 * k + 42, 650];
const keyArea = (k) => [3 + 85 * k + 10, 480, 60, 90];  // below the black keys, above the marks
// The instrument picker's button of catalogue position p (a 5 x 3 grid read
// from the top right).
const instrumentButton = (p) => [1016 - 246 * (p % 5) + 116, 96 + 172 * Math.floor(p / 5) + 80];
const INSTRUMENTS = 15;

// Every screen the main screen leads to: its button there, its name and
// its way back.
const SCREENS = [
  {button: main.GOTO_TONE, name: 'Tone', back: [110, 652]},
  {button: [942, 299], name: 'mkamat', back: [120, 657]},
  {button: [68, 311], name: 'ekaa', back: [100, 45]},
  {button: main.GOTO_MUSIC, name: 'music', back: [100, 39]},
  {button: [839, 30], name: 'notat_r', back: [90, 30]},
  {button: [1087, 30], name: 'Training', back: [1180, 35]},
  {button: main.GOTO_SING, name: 'record_r', back: [90, 30]},
  {button: [69, 30], name: 'Lab', back: [169, 598]},
  {button: [193, 30], name: 'Lab', back: [169, 598]}
];

// The page on the intro, then the main screen with the piano's samples in.
async function mainScreen(page) {
  await b.waitScreen(page, 'Intro_r', 60000);
  await b.tap(page, ...START);
  await b.waitScreen(page, 'main_r');
  await page.waitForFunction(() => MKWeb.sound.sounds.filter((s) => s && /^Piano\d+$/.test(s.name) && s.status === 'ready').length >= 25,
    null, {timeout: 60000});
  return page;
}

// Answers the dialog on show with its first button (OK, Yes), or types
// `text` first; waits until the dialog has gone (its answer handled and
// kept).
async function answerDialog(page, text) {
  await page.waitForSelector('#mk-dialog button', {state: 'visible'});
  if (text !== undefined) await page.fill('#mk-dialog input', text);
  await page.click('#mk-dialog button');
  await page.waitForSelector('#mk-dialog', {state: 'hidden'});
}

// Opens a screen from the main screen (answering the hint it may show
// first) and back.
async function visit(page, screen, whileThere) {
  await b.tap(page, ...screen.button);
  await b.waitScreen(page, screen.name);
  await b.waitFrames(page, 10);
  if (await page.evaluate(() => !!MKWeb.dialogs.shown)) await answerDialog(page);
  if (whileThere) await whileThere(page);
  await b.waitFrames(page, 10);
  await b.tap(page, ...screen.back);
  await b.waitScreen(page, 'main_r');
}

// Waits until every sound the app has in use (the voices' keys, the
// rhythm) is decoded.
async function waitSoundsInUse(page, timeout = 60000) {
  await page.waitForFunction(() => {
    const S = MKWeb.sound;
    return S.wanted.size > 0 && [...S.wanted].every((id) => S.sounds[id] && S.sounds[id].status === 'ready');
  }, null, {timeout});
}

// A song of the built-in collection put into the storage's song list, for
// the next start of the app to open from the list.
const SONG = fs.readFileSync(path.join(ROOT, 'assets-src/library/shareFile0/arb/1.ini'), 'utf8');
async function storeSong(page, name) {
  await page.evaluate(async ([name, text]) => {
    const FS = MKWeb.module.FS;
    FS.writeFile(`/data/${name}.ini`, text);
    FS.writeFile('/data/Playlist.ini', name + '\n' + '\n'.repeat(99));
    await MKWeb.storage.flush();
  }, [name, SONG]);
}

// The page's notice on show ('' when none).
async function notice(page) {
  return page.evaluate(() => {
    const el = document.getElementById('mk-notice');
    return el && el.classList.contains('shown') ? el.textContent : '';
  });
}

// Presses a key and lifts it again after a few frames; the names of the
// sounds that started meanwhile.
async function playKey(page, k) {
  const from = await page.evaluate(() => MKWeb.sound.log.length);
  await b.touch(page, 'touchStart', [keyCentre(k)]);
  await b.waitFrames(page, 3);
  await b.touch(page, 'touchEnd', []);
  await b.waitFrames(page, 2);
  return page.evaluate((n) => MKWeb.sound.log.slice(n).map((s) => s.name), from);
}

module.exports = {notice, playKey, START, main, keyCentre, keyArea, instrumentButton, INSTRUMENTS, SCREENS, mainScreen, answerDialog,
  visit, waitSoundsInUse, storeSong, SONG};
