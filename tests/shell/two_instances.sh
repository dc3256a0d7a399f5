#!/usr/bin/env bash
# Two instances of the shell with one data directory, under Xvfb with no network: neither takes
# back what the other saved in the store file, and each game hears of the other's saves
# (two_instances.js). Part of the test command.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build/native --target nook-probe >/dev/null

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_DATA_HOME=$tmp/data XDG_CACHE_HOME=$tmp/cache NO_AT_BRIDGE=1
unset APP_SANDBOX_CONTAINER_ID

cat >"$tmp/both.sh" <<'INNER'
status=0
timeout 150 build/native/shell/nook-probe tests/shell/two_instances.js role=a >"$1/a.txt" 2>&1 &
a=$!
timeout 150 build/native/shell/nook-probe tests/shell/two_instances.js role=b >"$1/b.txt" 2>&1 || status=$?
wait "$a" || status=$?
exit "$status"
INNER
status=0
unshare --net --map-root-user -- xvfb-run -a -s "-screen 0 1920x1080x24" bash "$tmp/both.sh" "$tmp" || status=$?

failures=0
for role in a b; do
  checks=$(grep '^{' "$tmp/$role.txt" | jq -r 'select(.check) | (if .ok then "ok" else "not ok" end) + " - " + .check +
    (if .ok then "" else ": " + (.detail | tojson) end)' || true)
  [[ -n "$checks" ]] && echo "$checks"
  failures=$((failures + $(grep -c '^not ok' <<<"$checks" || true)))
  if ! grep -q '^{"done":true}' "$tmp/$role.txt"; then
    echo "not ok - instance $role ran to the end ($(tail -5 "$tmp/$role.txt" | tr '\n' ' '))"
    failures=$((failures + 1))
  fi
done
store=$XDG_DATA_HOME/example.mossmellow.nook/game.json
if jq -e '[range(30) as $i | .["probe.a.\($i)"] == $i and .["probe.b.\($i)"] == $i] | all' "$store" >/dev/null 2>&1; then
  echo "ok - game.json holds every key both instances saved"
else
  echo "not ok - game.json holds every key both instances saved ($(head -c 400 "$store" 2>&1 | tr '\n' ' '))"
  failures=$((failures + 1))
fi
((status == 0 && failures == 0))
