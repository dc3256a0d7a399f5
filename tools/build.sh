#!/usr/bin/env bash
# Builds everything: the native core and tools (build/bin), the core for the page
# (nook-core.wasm), the page itself and the carried content bundle (build/web).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh

# Dates written into the build (the website's year) are the commit's, where there is one.
if date=$(bash tools/source-date.sh 2>/dev/null); then export SOURCE_DATE_EPOCH=$date; fi

# Debian's emscripten finds its JavaScript dependencies (acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs

# The native build is what the tests and tools run: optimised as before, without debug
# information, which took a fifth of every unit's compile time and most of the link's.
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
cmake --build build/native

emcmake cmake -S . -B build/wasm -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/wasm

npx vite build --logLevel warn
# The generators write the bundle's source tree (content/ with the room, the world's objects and
# the textures made from content/sources), which is then bundled.
build/bin/nook-content content build/content
build/bin/nook-cli bundle build/content build/web/bundle
# The website pages, with pictures drawn from the bundle just written, beside the game.
node tools/site/pictures.mjs build/web/bundle
npx vite build -c vite.site.config.ts --logLevel warn
# The software centre's screenshots, which the metainfo finds on the website (build/web/screenshots/).
cmake --build build/native --target nook-screenshots >/dev/null

# The desktop executable embeds build/web, so it comes last.
cmake --build build/native --target nook
