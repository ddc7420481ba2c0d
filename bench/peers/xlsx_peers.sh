#!/usr/bin/env bash
# Times the peers of the XLSX reader on the 5,000 x 400 scale workbook and sets our reader
# against them: openpyxl read-only (iterating every value) and `unzip -p` of the sheet XML.
# Usage: bench/peers/xlsx_peers.sh SCALE_DIR   (scripts/bench passes it)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
book="${1:-${NORVESSA_SCALE_DIR:-}}/scale_5000x400.xlsx"
[ -f "$book" ] || { echo "xlsx peers: $book not found (run tools/make_scale_inputs.py)" >&2; exit 0; }
ours="$here/../../build-release/bin/bench_xlsx_input"
# The Debian interpreter has openpyxl; a user's pyenv shim in PATH may not.
py=/usr/bin/python3; [ -x "$py" ] || py=python3

seconds() { # best wall time of N runs of a command, in seconds
    local n=$1; shift; local best=""
    for _ in $(seq "$n"); do
        local t0 t1; t0=$(date +%s.%N); "$@" >/dev/null; t1=$(date +%s.%N)
        best=$(echo "$t0 $t1 ${best:-1e9}" | awk '{d=$2-$1; print (d<$3)?d:$3}')
    done
    echo "$best"
}

unzip_s=$(seconds 3 sh -c "unzip -p '$book' xl/worksheets/sheet1.xml > /dev/null")
openpyxl_s=$(seconds 1 "$py" -c "
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)
n = 0
for row in wb.active.iter_rows(values_only=True):
    for v in row:
        n += v is not None
wb.close()
" "$book")
echo "unzip -p sheet XML:          ${unzip_s} s"
echo "openpyxl read-only, values:  ${openpyxl_s} s"

if [ -x "$ours" ]; then
    filter='open_xlsx/scale_5000x400'
    json=$(NORVESSA_SCALE_DIR="$(dirname "$book")" "$ours" --benchmark_filter="$filter" \
        --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
        --benchmark_format=json 2>/dev/null)
    ours_t=$(echo "$json" | "$py" -c "
import json, sys
d = json.load(sys.stdin)
b = [x for x in d['benchmarks'] if x.get('aggregate_name') == 'median'][0]
print(b['real_time'] / {'ms': 1e3, 'us': 1e6, 'ns': 1e9, 's': 1}[b['time_unit']])")
    # Peak memory of the whole process, the open measured in a process of its own.
    rss=$(NORVESSA_SCALE_DIR="$(dirname "$book")" /usr/bin/time -f %M "$ours" \
        --benchmark_filter="$filter" --benchmark_min_time=0.001 2>&1 >/dev/null | tail -1 || true)
    echo "norvessa open (read, validate, groups): ${ours_t} s, process peak RSS $(awk "BEGIN{printf \"%.0f\", ${rss:-0}/1024}") MB (goal <= 64 MB)"
    awk -v o="$ours_t" -v p="$openpyxl_s" -v u="$unzip_s" 'BEGIN {
        printf "ratio to openpyxl read-only: %.3f (goal <= 0.04)\n", o / p
        printf "ratio to unzip -p:           %.2f (goal <= 1.1)\n", o / u }'
else
    echo "build-release/bin/bench_xlsx_input missing: build with cmake --preset release first"
fi
