#!/usr/bin/env bash
# Runs a WebAssembly build's JavaScript output under node: emscripten's own
# modules and the project's npm packages (web/node_modules) on the module
# path; node's fetch off, so that the output takes its node code paths.
here="$(cd "$(dirname "$0")/.." && pwd)"
export NODE_PATH="$here/web/node_modules:/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
exec node --no-experimental-fetch --stack-size=4000 "$@"
