#!/usr/bin/env bash
# Sets up, builds and runs every test: the plain build, then AddressSanitizer
# with UndefinedBehaviorSanitizer, then ThreadSanitizer,
# then the posting-to-a-destroyed-window test under valgrind. Warnings are errors.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

jobs=$(nproc)
run_ctest() {  # run_ctest <build dir> [ctest options...]
  local dir=$1
  shift
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@")
}

echo "== build and test"
"$root/scripts/build.sh" "$root/build-test" -DQUORVANE_WERROR=ON
run_ctest "$root/build-test"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
"$root/scripts/build.sh" "$root/build-asan" -DQUORVANE_WERROR=ON -DQUORVANE_SANITIZE=address -DQUORVANE_BUILD_BENCH=OFF
run_ctest "$root/build-asan"

echo "== ThreadSanitizer"
"$root/scripts/build.sh" "$root/build-tsan" -DQUORVANE_WERROR=ON -DQUORVANE_SANITIZE=thread -DQUORVANE_BUILD_BENCH=OFF
run_ctest "$root/build-tsan"

echo "== valgrind: posts to a destroyed window"
(cd "$root/build-test" && QT_QPA_PLATFORM=offscreen valgrind --error-exitcode=1 -q \
  ./bin/platform_tests --gtest_filter='PostedMessages.ToADestroyedWindow*')
