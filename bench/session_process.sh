#!/usr/bin/env bash
# Whole-process figures of the real program under the test desktop (run through scripts/test-env by
# `make bench`): time from launch to the first mapped frame, CPU use over a running focus session, and with a picked
# window in front, the tick on and off: CPU per thread and in total, resident memory and wake-ups per second.
# Usage: session_process.sh <build dir> (the reference window is measured when the build has it)
set -euo pipefail
build=${1:-build-bench}
exec /usr/bin/python3 "$(dirname "$0")/session_process.py" "$build/bin/Pestrel" "$build/bin/redraw_reference"
