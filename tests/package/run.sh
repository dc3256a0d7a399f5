#!/usr/bin/env bash
# Tests of nook installed as a desktop application, on what tools/build.sh has built:
#
#  - cmake --install into a temporary prefix installs exactly the expected files; the desktop
#    entry and the metainfo pass desktop-file-validate and appstreamcli validate; every icon is
#    a PNG of its folder's size; every screenshot of the metainfo is a file of the website
#  - the Debian package (tools/package.sh) declares its name, version, computed dependencies and
#    what nook loads at run time, carries exactly the installed files under /usr, passes lintian
#    --pedantic with no error or warning, and comes out byte for byte the same when made again;
#    its changelog names this version, its copyright file the page's third-party packages, and the
#    website's download links point at files of the site
#  - under Xvfb with no network and the source tree hidden, the installed nook starts, draws the
#    room, and its window's WM_CLASS is the desktop entry's StartupWMClass; with Mesa's drivers
#    hidden as well, it shows a message window instead and, once that is closed, exits with the
#    start-up failure status rather than aborting
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build/native --target nook nook-room-check nook-message-check >/dev/null

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
pass() { echo "ok - $1"; }
fail() {
  echo "not ok - $1"
  failures=$((failures + 1))
}
check() {  # check <name> <command...>: passes when the command succeeds, shows its output if not
  local name=$1 out
  shift
  if out=$("$@" 2>&1); then pass "$name"; else fail "$name: $(tr '\n' ' ' <<<"$out")"; fi
}

id=$(jq -r .applicationId config/product.json)
version=$(jq -r .version config/product.json)
expected=$(
  echo games/nook
  echo "share/applications/$id.desktop"
  echo share/doc/mossmellow/changelog.gz
  echo share/doc/mossmellow/copyright
  echo share/man/man6/nook.6.gz
  for size in 16 24 32 48 64 128 256 512; do echo "share/icons/hicolor/${size}x$size/apps/$id.png"; done
  echo "share/icons/hicolor/scalable/apps/$id.svg"
  echo "share/metainfo/$id.metainfo.xml"
)
expected=$(sort <<<"$expected")

prefix=$tmp/prefix
cmake --install build/native --prefix "$prefix" >/dev/null
installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
if [[ "$installed" == "$expected" ]]; then pass "cmake --install puts exactly the expected files under the prefix"; else
  fail "cmake --install puts exactly the expected files under the prefix: $(diff <(echo "$expected") <(echo "$installed") | tr '\n' ' ')"
fi

desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
check "desktop-file-validate passes the desktop entry" desktop-file-validate "$desktop"
check "appstreamcli validate passes the metainfo" appstreamcli validate --no-net --pedantic "$metainfo"
entry() { sed -n "s/^$1=//p" "$desktop"; }
if [[ "$(entry Exec)" == nook && "$(entry Icon)" == "$id" && "$(entry StartupWMClass)" == "$id" ]]; then
  pass "the desktop entry runs nook, shows the icon $id and names the window class $id"
else
  fail "the desktop entry runs nook, shows the icon $id and names the window class $id ($(tr '\n' ' ' <"$desktop"))"
fi
if grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" &&
  grep -q "<release version=\"$version\"" "$metainfo"; then
  pass "the metainfo launches $id.desktop and describes release $version"
else
  fail "the metainfo launches $id.desktop and describes release $version"
fi

sizes=""
for png in "$prefix"/share/icons/hicolor/*x*/apps/"$id".png; do
  folder=$(basename "$(dirname "$(dirname "$png")")")
  file -b "$png" | grep -q "^PNG image data, ${folder/x/ x }, 8-bit/color RGBA" || sizes+=" $folder: $(file -b "$png")"
done
if [[ -z "$sizes" ]]; then pass "every hicolor icon is an RGBA PNG of its folder's size"; else
  fail "every hicolor icon is an RGBA PNG of its folder's size:$sizes"
fi

# The website as published: build/web, with the package among its downloads.
origin=$(jq -r .websiteOrigin config/product.json)
deb=$(bash tools/package.sh --no-build)
missing=""
while read -r width height url; do
  shot=build/web${url#"$origin"}
  [[ "$url" == "$origin"/* ]] && file -b "$shot" | grep -q "^PNG image data, $width x $height," || missing+=" $url"
done < <(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">\([^<]*\)<.*|\1 \2 \3|p' "$metainfo")
if [[ -z "$missing" && $(grep -c '<image' "$metainfo") -ge 1 ]]; then
  pass "every screenshot of the metainfo is a PNG of its size on the website (build/web)"
else
  fail "every screenshot of the metainfo is a PNG of its size on the website (build/web):$missing"
fi
links=$(grep -ho "href=\"$origin/download/[^\"]*\"" build/web/index.html build/web/*/index.html | sort -u | sed 's/^href="//; s/"$//')
absent=""
for url in $links; do [[ -f "build/web${url#"$origin"}" ]] || absent+=" $url"; done
if [[ -n "$links" && -z "$absent" && "$links" == *"/$(basename "$deb")" ]]; then
  pass "the website's download links point at files of the site, the Debian package among them"
else
  fail "the website's download links point at files of the site, the Debian package among them (links: $(tr '\n' ' ' <<<"$links"); missing:$absent)"
fi

info=$(dpkg-deb --info "$deb")
field() { sed -n "s/^ $1: //p" <<<"$info"; }
if [[ "$(basename "$deb")" == "mossmellow_${version}_$(dpkg --print-architecture).deb" &&
  "$(field Package)" == mossmellow && "$(field Version)" == "$version" &&
  "$(field Depends)" == *libwebkit2gtk-4.1-0* && "$(field Depends)" == *libgtk-3-0* && "$(field Depends)" == *libc6* &&
  "$(field Depends)" == *libgl1-mesa-dri* && "$(field Depends)" == *gstreamer1.0-plugins-base* &&
  "$(field Depends)" == *gstreamer1.0-plugins-good* ]]; then
  pass "the package is mossmellow $version and depends on the libraries nook links and the drivers and plugins it loads"
else
  fail "the package is mossmellow $version and depends on the libraries nook links and the drivers and plugins it loads ($deb: $(tr '\n' ' ' <<<"$info"))"
fi
contents=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort)
if [[ "$contents" == "$expected" ]]; then pass "the package carries exactly the installed files under /usr"; else
  fail "the package carries exactly the installed files under /usr: $(diff <(echo "$expected") <(echo "$contents") | tr '\n' ' ')"
fi

if out=$(lintian --pedantic --fail-on error,warning "$deb" 2>&1); then pass "lintian --pedantic finds no error and no warning"; else
  fail "lintian --pedantic finds no error and no warning: $(grep -E '^[EW]:' <<<"$out" | tr '\n' ' ')"
fi
cp "$deb" "$tmp/first.deb"
bash tools/package.sh --no-build >/dev/null
if cmp -s "$tmp/first.deb" "$deb"; then pass "packaging the same tree again gives the same bytes"; else
  fail "packaging the same tree again gives the same bytes: $(cmp "$tmp/first.deb" "$deb")"
fi
changelog=$(dpkg-parsechangelog -l packaging/linux/changelog -S Version)
if [[ "$changelog" == "$version" ]]; then pass "the changelog's newest entry is version $version"; else
  fail "the changelog's newest entry is version $version, not $changelog"
fi
# The page's script bundles its dependencies and its style sheets name fonts from node_modules.
uncovered=""
for package in $(jq -r '.dependencies | keys[]' package.json) \
  $(grep -rhoE "node_modules/(@[^/'\")]+/)?[^/'\")]+" page assets | sed 's|node_modules/||' | sort -u); do
  grep -qxF "Files: node_modules/$package/*" packaging/linux/copyright || uncovered+=" $package"
done
if [[ -z "$uncovered" ]]; then pass "the copyright file covers every npm package the page carries"; else
  fail "the copyright file covers every npm package the page carries; not:$uncovered"
fi

# The installed executable on its own: no network, a fresh data directory, and the source and
# build tree hidden under an empty mount, so nothing it needs can come from beside the build.
cp build/native/packaging/nook-room-check "$tmp/"
cat >"$tmp/start.sh" <<'INNER'
mount -t tmpfs none "$1" && cd / || exit 3
"$2/nook-room-check" "$3" 60000 24 "$2/window.png" >"$2/check.txt" &
checker=$!
"$4" 2>"$2/nook.err" &
nook=$!
wait "$checker"
status=$?
kill "$nook" 2>/dev/null
wait "$nook" 2>/dev/null
exit $status
INNER
export XDG_DATA_HOME=$tmp/data XDG_CACHE_HOME=$tmp/cache NO_AT_BRIDGE=1
status=0
unshare --net --mount --map-root-user -- xvfb-run -a -s "-screen 0 1920x1080x24" \
  bash "$tmp/start.sh" "$PWD" "$tmp" "$id" "$prefix/games/nook" || status=$?
if ((status == 0)); then pass "the installed nook starts with no network and draws the room"; else
  fail "the installed nook starts with no network and draws the room ($(tr '\n' ' ' <"$tmp/check.txt") $(head -3 "$tmp/nook.err"))"
fi
if grep -qx "class $id $id" "$tmp/check.txt"; then pass "its window's WM_CLASS is $id, the desktop entry's StartupWMClass"; else
  fail "its window's WM_CLASS is $id, the desktop entry's StartupWMClass ($(head -1 "$tmp/check.txt"))"
fi

# As installed with no recommended packages: without Mesa's drivers the web view cannot make its
# GL display. The test closes the message window as a user would.
cp build/native/packaging/nook-message-check "$tmp/"
dri=$(dirname "$(dpkg -L libgl1-mesa-dri | grep -m1 '/swrast_dri\.so$')")
cat >"$tmp/no-driver.sh" <<'INNER'
mount -t tmpfs none "$1" && mount -t tmpfs none "$5" && cd / || exit 3
"$2/nook-message-check" "$3" 30000 "$2/message.png" >"$2/message.txt" &
checker=$!
timeout 60 "$4" 2>"$2/no-driver.err"
echo "$?" >"$2/no-driver.status"
wait "$checker"
INNER
unshare --net --mount --map-root-user -- xvfb-run -a -s "-screen 0 1280x720x24" \
  bash "$tmp/no-driver.sh" "$PWD" "$tmp" "$id" "$prefix/games/nook" "$dri" && checked=0 || checked=$?
nook_status=$(cat "$tmp/no-driver.status" 2>/dev/null || echo none)
if ((checked == 0)) && grep -qx "title $(jq -r .productName config/product.json)" "$tmp/message.txt"; then
  pass "without Mesa's drivers nook shows its message window"
else
  fail "without Mesa's drivers nook shows its message window ($(tr '\n' ' ' <"$tmp/message.txt") status $nook_status)"
fi
if [[ "$nook_status" == 101 ]] && grep -q "EGL" "$tmp/no-driver.err"; then
  pass "and once it is closed exits with status 101, saying why, rather than aborting"
else
  fail "and once it is closed exits with status 101, saying why, rather than aborting (status $nook_status: $(tail -2 "$tmp/no-driver.err" | tr '\n' ' '))"
fi

if ((failures)); then
  echo "package tests: $failures failed"
  exit 1
fi
echo "package tests: all passed"
