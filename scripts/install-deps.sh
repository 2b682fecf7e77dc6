#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the benchmarks and the fuzzers use.
# Idempotent, and quiet when everything is already there.
set -euo pipefail
PKGS=(
  # build
  build-essential cmake ninja-build pkg-config
  libluajit2-5.1-dev nlohmann-json3-dev nettle-dev libicu-dev libpng-dev zlib1g-dev
  libcurl4-openssl-dev libzip-dev
  libwebsocketpp-dev libasio-dev libssl-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  nginx-light openssl zip unzip sox
  # fuzz targets
  clang-14 libclang-rt-14-dev
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "installing: ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
