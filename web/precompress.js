#!/usr/bin/env node
// Precompresses the built page's text and code files for the servers that
// serve them (web/serve.js, the library server's --web-root): FILE.br
// (brotli) and FILE.gz (gzip) beside every FILE that shrinks by a tenth or
// more; files already compressed (sounds, pictures) are left alone. A
// variant older than its file is made again; one whose file no longer pays
// is removed.
//
//   node web/precompress.js DIR
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

// What compresses: the page's code, texts and the packed app files (fonts
// and INI files among pictures that are WebP already).
const COMPRESSIBLE = new Set(['.html', '.js', '.css', '.json', '.webmanifest', '.wasm', '.data', '.svg', '.txt']);
// A variant must save at least this share of the file to be worth a lookup.
const MIN_SAVING = 0.1;

// Brotli at its best for the page's files; a little less for the packed
// app files of megabytes, which would take half a minute otherwise.
const VARIANTS = [
  ['.br', (bytes) => zlib.brotliCompressSync(bytes, {params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: bytes.length > 4e6 ? 9 : 11,
    [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length}})],
  ['.gz', (bytes) => zlib.gzipSync(bytes, {level: 9})]
];

function precompress(dir) {
  let saved = 0, made = 0;
  const walk = (d) => {
    for (const e of fs.readdirSync(d, {withFileTypes: true})) {
      const file = path.join(d, e.name);
      if (e.isDirectory()) { walk(file); continue; }
      if (!e.isFile() || !COMPRESSIBLE.has(path.extname(file))) continue;
      const st = fs.statSync(file);
      let bytes = null;
      for (const [ext, pack] of VARIANTS) {
        const out = file + ext;
        if (fs.existsSync(out) && fs.statSync(out).mtimeMs >= st.mtimeMs) continue;
        bytes = bytes || fs.readFileSync(file);
        const packed = pack(bytes);
        if (packed.length > bytes.length * (1 - MIN_SAVING)) { fs.rmSync(out, {force: true}); continue; }
        fs.writeFileSync(out, packed);
        made++;
        saved += bytes.length - packed.length;
      }
    }
  };
  walk(dir);
  return {made, saved};
}

module.exports = {precompress};

if (require.main === module) {
  const dir = process.argv[2];
  if (!dir || !fs.existsSync(dir)) { console.error('usage: node web/precompress.js DIR'); process.exit(2); }
  const {made, saved} = precompress(dir);
  console.log(`precompressed ${made} files (${(saved / 1e6).toFixed(2)} MB saved)`);
}
