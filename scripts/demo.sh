#!/usr/bin/env bash
# Sets up, builds, packs and boots the demo game headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$(nproc)" --target tessary demo_package
exec build/release/apps/tessary/tessary run build/release/examples/demo/package --data build/demo-data "$@"
