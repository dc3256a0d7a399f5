#!/usr/bin/env bash
# Tests of nook installed as a desktop application, on what tools/build.sh has built:
#
#  - cmake --install into a temporary prefix installs exactly the expected files; the desktop
#    entry and the metainfo pass desktop-file-validate and appstreamcli validate; every icon is
#    a PNG of its folder's size; the metainfo's screenshots were drawn
#  - the Debian package (tools/package.sh) declares its name, version and computed dependencies
#    and carries exactly the installed files under /usr
#  - under Xvfb with no network and the source tree hidden, the installed nook starts, draws the
#    room, and its window's WM_CLASS is the desktop entry's StartupWMClass
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build/native --target nook nook-room-check >/dev/null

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
  echo bin/nook
  echo "share/applications/$id.desktop"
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

# The package, with the screenshots the metainfo points to.
deb=$(bash tools/package.sh --no-build)
missing=""
for url in $(grep -o '<image[^>]*>[^<]*' "$metainfo" | sed 's/.*>//'); do
  shot=build/package/screenshots/$(basename "$url")
  [[ -s "$shot" ]] || missing+=" $url"
done
if [[ -z "$missing" ]]; then pass "every screenshot of the metainfo was drawn"; else fail "screenshots not drawn:$missing"; fi

info=$(dpkg-deb --info "$deb")
field() { sed -n "s/^ $1: //p" <<<"$info"; }
if [[ "$(basename "$deb")" == "mossmellow_${version}_$(dpkg --print-architecture).deb" &&
  "$(field Package)" == mossmellow && "$(field Version)" == "$version" &&
  "$(field Depends)" == *libwebkit2gtk-4.1-0* && "$(field Depends)" == *libgtk-3-0* && "$(field Depends)" == *libc6* ]]; then
  pass "the package is mossmellow $version and depends on the libraries nook links"
else
  fail "the package is mossmellow $version and depends on the libraries nook links ($deb: $(tr '\n' ' ' <<<"$info"))"
fi
contents=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort)
if [[ "$contents" == "$expected" ]]; then pass "the package carries exactly the installed files under /usr"; else
  fail "the package carries exactly the installed files under /usr: $(diff <(echo "$expected") <(echo "$contents") | tr '\n' ' ')"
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
  bash "$tmp/start.sh" "$PWD" "$tmp" "$id" "$prefix/bin/nook" || status=$?
if ((status == 0)); then pass "the installed nook starts with no network and draws the room"; else
  fail "the installed nook starts with no network and draws the room ($(tr '\n' ' ' <"$tmp/check.txt") $(head -3 "$tmp/nook.err"))"
fi
if grep -qx "class $id $id" "$tmp/check.txt"; then pass "its window's WM_CLASS is $id, the desktop entry's StartupWMClass"; else
  fail "its window's WM_CLASS is $id, the desktop entry's StartupWMClass ($(head -1 "$tmp/check.txt"))"
fi

if ((failures)); then
  echo "package tests: $failures failed"
  exit 1
fi
echo "package tests: all passed"
