#!/usr/bin/env bash
# Half an hour of the real program running a stream of short focus windows and rests (run through
# scripts/test-env by `make bench`): resident memory growth after the warm-up, and open files and threads before
# and after. PESTREL_SOAK_MINUTES shortens it.
# Usage: soak.sh <build dir>
set -euo pipefail
build=${1:-build-bench}
exec /usr/bin/python3 "$(dirname "$0")/soak.py" "$build/bin/Pestrel"
