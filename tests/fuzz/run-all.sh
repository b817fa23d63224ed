#!/usr/bin/env bash
# Runs every fuzz target of a build (its fuzz/ folder) for the given number of
# seconds each, starting from the target's seeds in corpus/<target>/. Fails
# when a target finds a crash, a sanitizer report, a leak, a slow input or an
# allocation above the limit; the input that did it is kept in
# <builddir>/fuzz-findings/. Up to <jobs> targets (default 1) run at once.
set -euo pipefail
if [[ $# -lt 2 || $# -gt 3 ]]; then
  echo "usage: $0 <builddir> <seconds> [jobs]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
seconds=$2
jobs=${3:-1}
here=$(cd "$(dirname "$0")" && pwd)
findings="$build/fuzz-findings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# Runs one target; its report goes to $work/<name>.report, and a finding
# leaves $work/<name>.failed.
run_one() {
  local target=$1 name
  name=$(basename "$target")
  mkdir -p "$work/$name" "$findings/$name"
  local seeds=()
  [[ -d $here/corpus/$name ]] && seeds=("$here/corpus/$name")
  {
    echo "== $name: ${seconds}s"
    # New inputs go to the scratch folder (the first); the seeds stay as they are.
    if "$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -malloc_limit_mb=256 \
         -print_final_stats=1 -artifact_prefix="$findings/$name/" "$work/$name" "${seeds[@]}" \
         >"$work/$name.log" 2>&1; then
      grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|Done )' "$work/$name.log" || true
    else
      tail -n 60 "$work/$name.log"
      touch "$work/$name.failed"
    fi
  } >"$work/$name.report"
}

count=0
names=()
for target in "$build"/fuzz/*; do
  [[ -f $target && -x $target ]] || continue
  count=$((count + 1))
  names+=("$(basename "$target")")
  while (($(jobs -rp | wc -l) >= jobs)); do
    wait -n || true
  done
  run_one "$target" &
done
wait

failed=()
for name in "${names[@]}"; do
  cat "$work/$name.report"
  [[ -e $work/$name.failed ]] && failed+=("$name")
done

if ((count == 0)); then
  echo "No fuzz targets in $build/fuzz." >&2
  exit 1
fi
if ((${#failed[@]} > 0)); then
  echo "Fuzz targets with findings: ${failed[*]} (inputs in $findings)" >&2
  exit 1
fi
echo "All $count fuzz targets ran ${seconds}s each without a finding."
