#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test layer: the include check of
# src/'s layers, the main job in a new Wine prefix, host unit tests with sanitizers, the core tests and shell tests under Wine,
# end-to-end tests of packed executables under Wine, the Maven plugin, and short fuzzing runs. Ends with one
# summary line.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-deps.sh || exit 1
bash scripts/build.sh || exit 1

passed=0
failed=0
mkdir -p build
# Runs one ctest preset and adds its counts to the totals.
layer() {
  local name=$1; shift
  echo "== $name"
  "$@" 2>&1 | tee "build/$name.log"
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "build/$name.log" | tail -1)
  if [ -z "$line" ]; then
    failed=$((failed + 1))
    return
  fi
  local total bad
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
}

# Every include in src/ points down the order of src/layers.txt.
echo "== layers"
if /usr/bin/python3 scripts/check-layers; then passed=$((passed + 1)); else failed=$((failed + 1)); fi

# The README's main job first, in a Wine prefix created afresh for it: a set-up step it lacks
# fails here. Its output is in build/main-job.log.
echo "== main job"
if /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/demo; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
fi

layer host ctest --preset host -j2
layer win64 ctest --preset win64 -j2

# The Maven plugin built offline with the example that uses it, the example's executable run
# under Wine, and broken configurations failing the build with zpack's message.
echo "== maven"
if /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/maven; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
fi

echo "== fuzz"
if bash scripts/fuzz.sh; then passed=$((passed + 1)); else failed=$((failed + 1)); fi

# An end-to-end test that failed and then passed when run again counts as passed; its first
# failure is shown here all the same, with the count in the summary.
again=build/e2e-artifacts/passed-when-run-again.txt
flaky=""
if [ -s "$again" ]; then
  echo "== e2e tests that passed only when run again, with their first failures"
  cat "$again"
  flaky=" ($(grep -c '^===== failed, then passed when run again' "$again") passed only when run again)"
fi

echo "tests: $passed passed, $failed failed$flaky"
[ "$failed" -eq 0 ]
