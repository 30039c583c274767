#!/usr/bin/env bash
# The sanitizer runs of CI, each in a build of its own (build/asan, build/tsan):
#   - every test under AddressSanitizer + UndefinedBehaviorSanitizer, leaks included;
#   - every test under ThreadSanitizer: the concurrency tests (label "concurrency"), the
#     runtime library's threads, the data access, the data module and the screens.
# GUI tests (label "gui") need a display and the real toolkit, and run in the plain build only.
# Usage: scripts/ci-sanitizers.sh [asan|tsan]...   (default: both)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=("$@")
[ ${#runs[@]} -eq 0 ] && runs=(asan tsan)

for run in "${runs[@]}"; do
  "$root/scripts/setup.sh" "$run"
  case "$run" in
    asan)
      ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1" \
      UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        ctest --preset asan -LE gui
      ;;
    tsan)
      TSAN_OPTIONS="suppressions=$root/scripts/sanitizers/tsan.supp:second_deadlock_stack=1:halt_on_error=0" \
        ctest --preset tsan -LE gui
      ;;
    *)
      echo "unknown sanitizer run '$run' (asan or tsan)" >&2
      exit 2
      ;;
  esac
done
