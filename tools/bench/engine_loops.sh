# Sourced by the scripts that run loops in JavaScriptCore's shell (engine_loads.sh,
# engine_reader.sh): their common arguments and the engine settings the desktop shell gives.
# shellcheck shell=bash
# shellcheck disable=SC2034  # what is set here is read by the script that sources it

# The settings shell/app/engine_settings.hpp gives the web process on a machine of more than four
# cores; a loop's own JSC_... pairs come after them and win.
engine_settings=(JSC_numberOfWasmCompilerThreads=4 JSC_useOMGInlining=false)

# engine_args SCRIPT BUILD-FORM ARG...: sets runs, out and builds (the label=... arguments), or
# stops with the usage; checks that jsc is there.
engine_args() {
  local script=$1 form=$2
  shift 2
  runs=1000 out=""
  builds=()
  while (($#)); do
    case $1 in
      --runs) runs=$2; shift ;;
      --out) out=$2; shift ;;
      *=*) builds+=("$1") ;;
      *) echo "usage: bash tools/bench/$script [--runs n] [--out dir] ${form}[,NAME=value...] ..." >&2; exit 2 ;;
    esac
    shift
  done
  ((${#builds[@]})) || { echo "$script: name at least one $form" >&2; exit 2; }
  command -v jsc >/dev/null || { echo "$script: no jsc; run tools/setup.sh" >&2; exit 2; }
}
