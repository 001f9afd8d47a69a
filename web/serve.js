#!/usr/bin/env node
// Serves the built page on 127.0.0.1: static files of one folder with the
// types and headers the page needs (WebAssembly, the manifest, the service
// worker's scope; no caching of the shell, so a new build shows at once).
// A file precompressed beside it (FILE.br, FILE.gz: web/precompress.js) is
// sent in its place to a browser that accepts that encoding.
//
//   node web/serve.js --root DIR [--port N] [--host H]
// --port 0 takes a free port; the address is printed as "serving URL".
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.json': 'application/json', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.webp': 'image/webp', '.ogg': 'audio/ogg', '.ttf': 'font/ttf'
};

// The encodings of a request's Accept-Encoding that are not refused (q=0).
function accepted(header) {
  const out = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) out.add(name);
  }
  return out;
}
// Best first.
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];

// Serves `root`; {compress: false} never sends the precompressed copies
// (for comparing the two).
function serve(root, port, host, {compress = true} = {}) {
  root = path.resolve(root);
  const server = http.createServer((req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') { res.writeHead(405); res.end(); return; }
    let rel;
    try { rel = decodeURIComponent(new URL(req.url, 'http://x').pathname); } catch (e) { res.writeHead(400); res.end(); return; }
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(root, '.' + rel);
    // Nothing outside the folder.
    if (file !== root && !file.startsWith(root + path.sep)) { res.writeHead(403); res.end(); return; }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) { res.writeHead(404, {'Content-Type': 'text/plain'}); res.end('not found'); return; }
      const headers = {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Content-Length': st.size,
        'Cache-Control': rel.startsWith('/sounds/') ? 'public, max-age=86400' : 'no-cache',
        'X-Content-Type-Options': 'nosniff',
        'Vary': 'Accept-Encoding'
      };
      if (path.basename(file) === 'sw.js') headers['Service-Worker-Allowed'] = '/';
      let body = file, encoding = '';
      const takes = compress ? accepted(req.headers['accept-encoding']) : new Set();
      for (const [name, ext] of ENCODINGS) {
        if (!takes.has(name)) continue;
        let packed;
        try { packed = fs.statSync(file + ext); } catch (e) { continue; }
        if (!packed.isFile() || packed.mtimeMs < st.mtimeMs) continue;  // a stale variant is not sent
        body = file + ext;
        encoding = name;
        headers['Content-Encoding'] = name;
        headers['Content-Length'] = packed.size;
        break;
      }
      // The shell is checked again on every visit (no-cache), cheaply: a
      // copy the browser has already is answered 304 by its tag (one per
      // file version and encoding).
      headers.ETag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}${encoding ? '-' + encoding : ''}"`;
      if (req.headers['if-none-match'] === headers.ETag) {
        delete headers['Content-Length'];
        delete headers['Content-Encoding'];
        res.writeHead(304, headers);
        res.end();
        return;
      }
      res.writeHead(200, headers);
      if (req.method === 'HEAD') { res.end(); return; }
      fs.createReadStream(body).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

module.exports = {serve};

if (require.main === module) {
  const args = process.argv.slice(2);
  const opt = (name, def) => { const i = args.indexOf(name); return i >= 0 && i + 1 < args.length ? args[i + 1] : def; };
  const root = opt('--root', 'build-web/site'), port = Number(opt('--port', '8080')), host = opt('--host', '127.0.0.1');
  serve(root, port, host).then((server) => {
    console.log(`serving http://${host}:${server.address().port}/ from ${root}`);
  }, (e) => { console.error('web/serve.js: ' + e.message); process.exit(1); });
}
