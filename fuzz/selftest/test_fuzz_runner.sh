#!/usr/bin/env bash
# Checks the fuzz runner on its two test targets: a clean target passes, hands its options to
# libFuzzer and grows its corpus in the cache folder; run beside a target with a planted crash,
# the run fails, names a reproducer that replays the crash and shows the start of the report.
# usage: test_fuzz_runner.sh RUNNER BINDIR
set -euo pipefail
runner=$1 bindir=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME=$work/cache
unset ASAN_OPTIONS UBSAN_OPTIONS TAVORO_FUZZ_SECONDS
mkdir -p "$work/clean_seeds" "$work/crash_seeds"
printf 'hello' >"$work/clean_seeds/hello"
printf 'BUG' >"$work/crash_seeds/planted"

fail() {
  echo "FAIL: $1"
  [ -z "${2:-}" ] || cat "$2"
  exit 1
}

echo "fuzz_selftest_clean|$work/clean_seeds|-max_len=64" >"$work/clean.txt"
bash "$runner" "$work/clean.txt" "$bindir" 2 "$work/findings" >"$work/clean.out" 2>&1 ||
  fail "the clean target failed" "$work/clean.out"
grep -q "fuzz: fuzz_selftest_clean passed" "$work/clean.out" || fail "no pass line" "$work/clean.out"
grep -q "max_len is not provided" "$work/findings/fuzz_selftest_clean/log" &&
  fail "the target's options did not reach libFuzzer" "$work/findings/fuzz_selftest_clean/log"
grown=$(find "$XDG_CACHE_HOME/tavoro/fuzz/fuzz_selftest_clean" -type f | wc -l)
((grown > 0)) || fail "no corpus grew in the cache folder" "$work/clean.out"

printf '%s\n' "fuzz_selftest_clean|$work/clean_seeds|" "fuzz_selftest_crash|$work/crash_seeds|" >"$work/both.txt"
if bash "$runner" "$work/both.txt" "$bindir" 2 "$work/findings" >"$work/both.out" 2>&1; then
  fail "the planted crash passed" "$work/both.out"
fi
grep -q "fuzz: fuzz_selftest_clean passed" "$work/both.out" || fail "the clean target beside it failed" "$work/both.out"
grep -q "FINDING in fuzz_selftest_crash" "$work/both.out" || fail "no finding named" "$work/both.out"
grep -q "heap-buffer-overflow" "$work/both.out" || fail "the report's start is missing" "$work/both.out"
reproducer=$(sed -n 's/^fuzz:   reproducer: //p' "$work/both.out")
[ -f "$reproducer" ] || fail "no reproducer file at '$reproducer'" "$work/both.out"
[ "$(cat "$reproducer")" = "BUG" ] || fail "the reproducer is not the planted input" "$work/both.out"
if "$bindir/fuzz_selftest_crash" "$reproducer" >"$work/replay.out" 2>&1; then
  fail "the reproducer does not crash on replay" "$work/replay.out"
fi
echo "the fuzz runner passes a clean target and fails on the planted crash with its reproducer"
