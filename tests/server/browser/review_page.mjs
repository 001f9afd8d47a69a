// The review page in a real headless browser (Debian's chromium, driven by
// playwright-core): a pending upload is listed with its title, instrument
// and maqam; approving it publishes the song into the packed collection.
// Usage: node review_page.mjs SERVER_BINARY SONG_FILE
import { chromium } from 'playwright-core';
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, delimiter } from 'node:path';

const [serverBin, songFile] = process.argv.slice(2);
const token = 'review-page-token-0123';
const isRoot = process.getuid?.() === 0;

function fail(message) {
  console.error('FAIL: ' + message);
  process.exitCode = 1;
  throw new Error(message);
}
function expect(cond, message) {
  if (!cond) fail(message);
  console.log('ok: ' + message);
}

// The browser: $CHROMIUM, or chromium found on PATH.
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = join(dir, name);
      if (existsSync(p)) return p;
    }
  }
  fail('chromium is not installed (scripts/install-deps.sh)');
}

async function waitForFile(path, ms) {
  const end = Date.now() + ms;
  while (!existsSync(path)) {
    if (Date.now() > end) fail('the server did not start');
    await new Promise((r) => setTimeout(r, 20));
  }
}

const dir = mkdtempSync(join(tmpdir(), 'mk-review-'));
const portFile = join(dir, 'port');
writeFileSync(join(dir, 'none.ini'), '[server]\n');
const server = spawn(serverBin, ['serve', '--data', join(dir, 'data'), '--config', join(dir, 'none.ini'), '--port', '0',
  '--port-file', portFile, '--admin-token', token], { stdio: ['ignore', 'ignore', 'inherit'] });
let context;
try {
  await waitForFile(portFile, 10000);
  const base = 'http://127.0.0.1:' + readFileSync(portFile, 'utf8').trim();

  const song = readFileSync(songFile);
  const sent = await fetch(base + '/quvinet/songs/bintofile.php?', {
    method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: 'string=' + song.toString('base64') + '&name=42.ini',
  });
  expect((await sent.text()) === '1', 'the upload is taken');
  const stampBefore = await (await fetch(base + '/quvinet/lastmm.php')).text();

  context = await chromium.launchPersistentContext(mkdtempSync(join(tmpdir(), 'mk-chromium-')), {
    executablePath: findChromium(),
    headless: true,
    chromiumSandbox: !isRoot,  // the sandbox cannot run as root
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
      '--disable-sync'],
  });
  const page = context.pages()[0] || await context.newPage();

  await page.goto(base + '/admin');
  await page.fill('#token', 'wrong-token-000000');
  await Promise.all([page.waitForNavigation(), page.click('#login')]);
  expect((await page.textContent('body')).includes('Wrong admin token'), 'a wrong token is refused');

  await page.goto(base + '/admin');
  await page.fill('#token', token);
  await Promise.all([page.waitForNavigation(), page.click('#login')]);
  await page.waitForSelector('#pending', { timeout: 10000 });
  const row = page.locator('#upload-1');
  expect(await row.count() === 1, 'the pending upload is listed');
  const text = await row.textContent();
  const title = execFileSync('sed', ['-n', 's/^Music Name=//p', songFile]).toString().trim();
  expect(text.includes(title), 'with its title');
  expect(text.includes('Aud') && text.includes('Rast'), 'its instrument and maqam');
  // MK_REVIEW_SCREENSHOT=FILE keeps a picture of the page.
  if (process.env.MK_REVIEW_SCREENSHOT) await page.screenshot({ path: process.env.MK_REVIEW_SCREENSHOT, fullPage: true });

  // A form sent from elsewhere, without the page's form value, does nothing.
  const forged = await fetch(base + '/admin/approve', {
    method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' }, body: 'id=1',
  });
  expect(forged.status === 403, 'an approval without the session is refused');

  await Promise.all([page.waitForNavigation(), page.click('#approve-1')]);
  await page.waitForSelector('#note', { timeout: 10000 });
  expect((await page.textContent('#note')).includes('published as song 1'), 'approving publishes it as song 1');
  expect(await page.locator('#empty').count() === 1, 'and the queue is empty');

  const zip = Buffer.from(await (await fetch(base + '//quvinet//update102.zip')).arrayBuffer());
  expect(zip.includes(Buffer.from('shareFile1/arb/1.ini')), 'the collection holds the song');
  const stampAfter = await (await fetch(base + '/quvinet/lastmm.php')).text();
  expect(stampAfter !== stampBefore, 'the catalogue stamp changed');
} finally {
  if (context) await context.close();
  server.kill('SIGTERM');
  rmSync(dir, { recursive: true, force: true });
}
