#!/usr/bin/env bash
# Installs what the browser build needs beyond the Debian packages: the npm
# packages of web/package-lock.json (fflate for the page, puppeteer-core for
# its browser tests), into web/node_modules.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
stamp=web/node_modules/.package-lock.json
if [ ! -f "$stamp" ] || [ web/package-lock.json -nt "$stamp" ]; then
  npm ci --prefix web --no-audit --no-fund --loglevel=error
fi
