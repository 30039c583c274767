#!/usr/bin/env bash
# The sanitizer runs of CI, each in a build of its own (build/asan, build/tsan):
#   - every test under AddressSanitizer + UndefinedBehaviorSanitizer, leaks included;
#   - every test under ThreadSanitizer: the concurrency tests (label "concurrency"), the
#     runtime library's threads, the data access, the data module and the screens.
# GUI tests (label "gui") need a display and the real toolkit, and run in the plain build only.
# Usage: scripts/ci-sanitizers.sh [asan|tsan]...   (default: both)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=("$@")
[ ${#runs[@]} -eq 0 ] && runs=(asan tsan)

for run in "${runs[@]}"; do
  "$root/scripts/setup.sh" "$run"
  case "$run" in
    # The sanitizers' options (leaks, the suppressions of uninstrumented libraries) are the
    # test presets' environment, so that a plain "ctest --preset asan" runs alike.
    asan) ctest --preset asan -LE gui ;;
    tsan) ctest --preset tsan -LE gui ;;
    *)
      echo "unknown sanitizer run '$run' (asan or tsan)" >&2
      exit 2
      ;;
  esac
done
