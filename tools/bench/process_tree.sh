# Process trees for the desktop benchmark scripts, which source this file.

# A process and all its descendants, one id per line.
tree() {
  local pid=$1 child
  echo "$pid"
  for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do tree "$child"; done
}

# KiB of the smaps_rollup fields matching $2 (e.g. Pss, or Private_Clean|Private_Dirty), summed
# over the tree of $1.
tree_kib() {
  local sum=0 pid v
  for pid in $(tree "$1"); do
    v=$(awk -v f="$2" '$1 ~ "^(" f "):$" {s += $2} END {print s + 0}' /proc/"$pid"/smaps_rollup 2>/dev/null)
    sum=$((sum + ${v:-0}))
  done
  echo "$sum"
}
