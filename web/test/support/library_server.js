// The library server (maqamkeys-server of the native build) on a free port
// of 127.0.0.1 with a data folder of its own, for the page's library tests.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {spawn, execFileSync} = require('child_process');

const ROOT = path.resolve(__dirname, '../../..');
const BINARY = process.env.MK_SERVER || path.join(ROOT, 'build/server/maqamkeys-server');

async function startLibrary(extraArgs = []) {
  if (!fs.existsSync(BINARY)) throw new Error(`no library server at ${BINARY} (the native build makes it)`);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'maqamkeys-library-'));
  const config = path.join(dir, 'none.ini');
  fs.writeFileSync(config, '[server]\n');
  const common = ['--data', path.join(dir, 'data'), '--config', config];
  const portFile = path.join(dir, 'port');
  let log = '';
  const proc = spawn(BINARY, ['serve', ...common, '--port', '0', '--port-file', portFile, ...extraArgs],
    {stdio: ['ignore', 'ignore', 'pipe']});
  proc.stderr.on('data', (d) => { log += d; });
  const end = Date.now() + 10000;
  while (!fs.existsSync(portFile)) {
    if (Date.now() > end || proc.exitCode !== null) throw new Error('the library server did not start: ' + log);
    await new Promise((r) => setTimeout(r, 20));
  }
  const url = `http://127.0.0.1:${fs.readFileSync(portFile, 'utf8').trim()}`;
  return {
    url,
    log: () => log,
    // Uploads a song file as the app does, then publishes it.
    publish: async (songText, id) => {
      const r = await fetch(url + '/quvinet/songs/bintofile.php?', {method: 'POST',
        headers: {'Content-Type': 'application/x-www-form-urlencoded'},
        body: 'string=' + encodeURIComponent(Buffer.from(songText).toString('base64')) + '&name=1.ini'});
      if ((await r.text()) !== '1') throw new Error('the upload was refused');
      execFileSync(BINARY, ['review', 'approve', String(id), ...common]);
    },
    stop: () => { proc.kill('SIGTERM'); fs.rmSync(dir, {recursive: true, force: true}); }
  };
}

module.exports = {startLibrary, ROOT};
