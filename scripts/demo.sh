#!/usr/bin/env bash
# Sets up, builds, packs and boots the demo game headless. Arguments go to `tessary run`;
# relative paths given to --events and --data are taken from the folder it was called in.
set -euo pipefail
caller=$PWD
args=()
absolute() { case $1 in /*) printf '%s' "$1" ;; *) printf '%s' "$caller/$1" ;; esac; }
while [ $# -gt 0 ]; do
    case $1 in
    --events | --data)
        [ $# -ge 2 ] || { echo "demo.sh: $1 wants a value" >&2; exit 2; }
        args+=("$1" "$(absolute "$2")"); shift 2 ;;
    --events=* | --data=*)
        args+=("${1%%=*}=$(absolute "${1#*=}")"); shift ;;
    *)
        args+=("$1"); shift ;;
    esac
done
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$(nproc)" --target tessary demo_package
exec build/release/apps/tessary/tessary run build/release/examples/demo/package --data build/demo-data \
    --strict "${args[@]+"${args[@]}"}"
