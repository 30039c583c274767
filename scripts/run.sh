#!/usr/bin/env bash
# Sets up, builds and starts the application.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" default
exec "$root/build/default/nolvira" "$@"
