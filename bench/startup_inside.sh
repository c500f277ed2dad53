#!/usr/bin/env bash
# The launcher's own start-up, measured inside the process: a jvm.dll (bench/timed_jvm.c) prints
# how long after the process's creation JNI_CreateJavaVM was called, then ends the process. The
# floor program loads the same library by its path and calls it on a new thread, as a launcher
# must at the least; each executable below bundles it in .\jre. Interleaved rounds, medians, and
# each median over the floor's. Whole-process times under Wine come in steps of about 16 ms (its
# process teardown) and cannot show a difference of a millisecond; these can.
#
# Run by scripts/bench.sh, or alone once dist/ and build/win64 are built.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
out=build/bench/inside
rm -rf "$out" && mkdir -p "$out"
export ZARVO_WINEPREFIX="${ZARVO_WINEPREFIX:-$PWD/build/wineprefix}"
timed=build/win64/bench/timed_jvm/jvm.dll

# packed NAME [TOML...]: an executable whose search takes the bundled runtime with the timed
# library (the stand-in java.exe answers the version check once; later runs find the version in
# the cache), with the project's other lines.
packed() {
  local dir="$out/$1"; shift
  mkdir -p "$dir/jre/bin/server"
  cp build/win64/tests/fixtures/java/java.exe "$dir/jre/bin/"
  cp "$timed" "$dir/jre/bin/server/jvm.dll"
  printf '[application]\nmain_class = "x.Main"\n[java]\nsearch = ["B.\\\\jre"]\n' > "$dir/App.toml"
  printf '%s\n' "$@" >> "$dir/App.toml"
  dist/zpack "$dir/App.toml" -o "$dir/App.exe" >/dev/null
}
packed bare '[launcher]' 'runtime_jar = false'
packed default
# Four more included files of 64 KiB each, beside the runtime jar.
for i in 1 2 3 4; do head -c 65536 /dev/urandom > "$out/data$i.bin"; done
packed several '[files]' \
  "include = [$(for i in 1 2 3 4; do printf '{ source = "../data%s.bin" },' "$i"; done)]"
mkdir -p "$out/floor" && cp "$timed" "$out/floor/jvm.dll"

/usr/bin/python3 bench/interleave.py --inside --warmup 3 --runs "${ZARVO_BENCH_RUNS:-40}" \
  --export "$out/inside.json" \
  --ratio "no included files over the floor (goal <= 1.05)" "no included files" floor \
  --ratio "the default project over the floor (goal <= 1.10)" "default project" floor \
  --ratio "four more included files over the floor" "four more included files" floor \
  floor "scripts/wine-run build/win64/bench/create_vm_floor.exe 'Z:$PWD/$out/floor/jvm.dll'" \
  "no included files" "scripts/wine-run $out/bare/App.exe /run" \
  "default project" "scripts/wine-run $out/default/App.exe /run" \
  "four more included files" "scripts/wine-run $out/several/App.exe /run"
