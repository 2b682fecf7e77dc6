#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: fuzz targets (bounded time), the
# thread-sanitizer tests, the address+undefined sanitizer build, then the normal build.
# Knobs (environment): JOBS (parallel builds and tests, default: all cores), FUZZ_SECONDS
# (per fuzz target, default 20), SKIP_FUZZ=1, SKIP_SANITIZERS=1. The last line says what ran.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
JOBS=${JOBS:-$(nproc)}
FUZZ_SECONDS=${FUZZ_SECONDS:-20}
ran=()
tests_in() { # build dir: the number of tests ctest lists there
    ctest --test-dir "$1" -N "${@:2}" | sed -n 's/^Total Tests: //p'
}

configure() { # dir, extra cmake args...
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja -Wno-dev "$@" >/dev/null
}

if [ "${SKIP_FUZZ:-0}" != 1 ] && command -v clang++-14 >/dev/null; then
    echo "== fuzz targets (${FUZZ_SECONDS}s each)"
    configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
        -DCMAKE_CXX_COMPILER=clang++-14 -DTESSARY_FUZZ=ON -DTESSARY_TESTS=OFF -DTESSARY_BENCH=OFF \
        -DTESSARY_FUZZ_SECONDS="$FUZZ_SECONDS"
    cmake --build build/fuzz -j"$JOBS" --target fuzz_all
    ctest --test-dir build/fuzz -j"$JOBS" -L fuzz --output-on-failure
    ran+=("$(tests_in build/fuzz -L fuzz) fuzz targets (${FUZZ_SECONDS}s each)")
fi

if [ "${SKIP_SANITIZERS:-0}" != 1 ]; then
    echo "== thread sanitizer"
    configure build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARY_SANITIZE=thread -DTESSARY_TSAN_ONLY=ON
    cmake --build build/tsan -j"$JOBS"
    TSAN_OPTIONS="halt_on_error=1" ctest --test-dir build/tsan -j"$JOBS" -L tsan --output-on-failure
    ran+=("$(tests_in build/tsan -L tsan) thread-sanitizer tests")

    echo "== address and undefined-behaviour sanitizers"
    configure build/asan -DCMAKE_BUILD_TYPE=Debug -DTESSARY_SANITIZE=address,undefined
    cmake --build build/asan -j"$JOBS"
    ASAN_OPTIONS="halt_on_error=1:detect_leaks=1" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
        ctest --test-dir build/asan -j"$JOBS" --output-on-failure
    ran+=("$(tests_in build/asan) address/undefined-sanitizer tests")
fi

echo "== release build"
configure build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j"$JOBS"
ctest --test-dir build/release -j"$JOBS" --output-on-failure
ran+=("$(tests_in build/release) release tests")
summary=$(printf '%s, ' "${ran[@]}")
echo "== all passed: ${summary%, }"
