#!/usr/bin/env bash
# The long runs that CI has no time for, niced, results in build/soak/:
#   fuzz    each fuzz target for SOAK_RUNS executions (default 10 million), against
#           an instrumented libspng built from Debian's source; the corpus found is
#           then minimised into tests/fuzz/corpus/<target>/ (commit it when it grew);
#   frames  the demo through tankflow-capture for SOAK_FRAMES frames (default
#           100 000) with a random key and drag script (SOAK_SEED): no crash, no
#           non-finite value in the grid or the tracers, resident memory sampled
#           and a picture kept every 1000 frames (when they divide SOAK_FRAMES),
#           and streaks still in the last (the tracers drawn and the flow moving
#           them as in a fresh run).
# Usage: tools/soak.sh [fuzz|frames|all]   (default all); SOAK_OUT moves build/soak.
# Needs python3 for the picture check and the network for Debian's source archive, once.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
what=${1:-all}
case "$what" in fuzz|frames|all) ;; *) echo "usage: tools/soak.sh [fuzz|frames|all]" >&2; exit 2 ;; esac
runs=${SOAK_RUNS:-10000000}
frames=${SOAK_FRAMES:-100000}
seed=${SOAK_SEED:-11}
out=${SOAK_OUT:-$root/build/soak}
mkdir -p "$out"
tools/setup.sh

# Debian's libspng source, unpacked in build/deps by the fetcher the web build uses.
source tools/deps.sh
fetch_spng() {
    fetch_debian_source libspng 0.7.3-3 libspng-0.7.3
}

# "files bytes" of a folder's inputs.
corpus_size() {
    echo "$(find "$1" -type f | wc -l) files, $(find "$1" -type f -printf '%s\n' | awk '{s += $1} END {print s + 0}') bytes"
}

fuzz_target() {
    local target=$1 bin=$root/build/fuzz/bin/fuzz_$1 seeds=$root/tests/fuzz/corpus/$1
    local work=$out/corpus/$target dict=$root/tests/fuzz/$target.dict
    local options=(-runs="$runs" -print_final_stats=1 -artifact_prefix="$out/$target-")
    [ -f "$dict" ] && options+=(-dict="$dict")
    mkdir -p "$work"
    echo "== fuzz $target: $runs executions from $(corpus_size "$seeds") (log: $out/$target.log)" >&2
    local start=$SECONDS status=0
    nice -n 19 "$bin" "${options[@]}" "$work" "$seeds" >"$out/$target.log" 2>&1 || status=$?
    grep -E '^#[0-9]+ +DONE|^stat::(number_of_executed_units|average_exec_per_sec)' "$out/$target.log" >&2 || true
    echo "   $((SECONDS - start)) s" >&2
    if [ "$status" -ne 0 ]; then
        echo "soak: fuzz_$target failed (exit $status); the input is $out/$target-*, see $out/$target.log" >&2
        return 1
    fi
    # Minimised into a fresh folder, then swapped in for the seeds.
    local merged=$out/merged/$target
    rm -rf "$merged" && mkdir -p "$merged"
    nice -n 19 "$bin" -merge=1 "$merged" "$seeds" "$work" >"$out/$target-merge.log" 2>&1
    rm -rf "$seeds" && mv "$merged" "$seeds"
    echo "   minimised seeds: $(corpus_size "$seeds")" >&2
}

soak_fuzz() {
    if fetch_spng; then
        cmake --preset fuzz -DTANKFLOW_SPNG_SOURCE="$deps/libspng-0.7.3" >/dev/null
    else
        echo "soak: Debian's libspng source could not be fetched; the PNG target runs uninstrumented" >&2
        cmake --preset fuzz >/dev/null
    fi
    cmake --build --preset fuzz
    fuzz_target effect_parser
    fuzz_target png_decoder
}

# Key presses and drags in slots of 50 frames, at most one of each per slot, so
# that no press runs into another of the same key and no drag into the next.
# The last 600 frames start with a reset and presses that leave only the inflow
# switched from the start, the state of the reference run that the last picture
# is compared with.
random_scripts() {
    RANDOM=$seed
    local keys=(Z X C V B) slot frame hold key i dx dy
    local -A presses=([X]=0 [C]=0 [V]=0 [B]=0)
    local tail=$((frames - 600)) key_script='' drag_script=''
    for ((slot = 0; slot + 50 <= tail; slot += 50)); do
        if ((RANDOM % 4 != 0)); then
            key=${keys[RANDOM % 5]}
            [ "$key" = Z ] && ((RANDOM % 3 != 0)) && key=X  # a reset now and then
            frame=$((slot + RANDOM % 40)) hold=$((1 + RANDOM % 4))
            for ((i = 0; i < hold; i++)); do key_script+="$key@$((frame + i)),"; done
            [ "$key" != Z ] && presses[$key]=$((presses[$key] + 1))
        fi
        if ((RANDOM % 2 == 0)); then
            dx=$(((RANDOM % 291 + 10) * (RANDOM % 2 ? 1 : -1))) dy=$((RANDOM % 401 - 200))
            drag_script+="$((slot + RANDOM % 10)):$dx:$dy,"
        fi
    done
    key_script+="Z@$tail,"
    ((presses[X] % 2 == 0)) && key_script+="X@$tail,"
    for key in C V B; do ((presses[$key] % 2 == 1)) && key_script+="$key@$tail,"; done
    keys_out=${key_script%,}
    drags_out=${drag_script%,}
}

# Pixels of a PNG whose colour is far from grey: the streaks, the panels' edges
# and the overlay's key boxes.
coloured_pixels() {
    python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
pos, idat, width, height = 8, b'', 0, 0
while pos < len(data):
    length, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b'IHDR':
        width, height, depth, colour = struct.unpack('>IIBB', body[:10])
        if (depth, colour) not in ((8, 6), (8, 2)) or body[12] != 0:
            sys.exit('unexpected PNG format')
        channels = 4 if colour == 6 else 3
    elif kind == b'IDAT':
        idat += body
    pos += length + 12
raw, stride, count = zlib.decompress(idat), width * channels, 0
previous = bytearray(stride)
for y in range(height):
    kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for x in range(stride):
        a = line[x - channels] if x >= channels else 0
        b, c = previous[x], previous[x - channels] if x >= channels else 0
        if kind == 1: line[x] = (line[x] + a) & 255
        elif kind == 2: line[x] = (line[x] + b) & 255
        elif kind == 3: line[x] = (line[x] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    for x in range(0, stride, channels):
        if max(line[x:x + 3]) - min(line[x:x + 3]) >= 48:
            count += 1
    previous = line
print(count)
PY
}

soak_frames() {
    cmake --preset release >/dev/null
    cmake --build --preset release --target tankflow-capture
    local capture=$root/build/release/bin/tankflow-capture
    random_scripts
    echo "== frames: $frames frames, seed $seed, ${#keys_out} bytes of keys, ${#drags_out} of drags (log: $out/frames.log)" >&2
    # Frames 0 to $frames, so that the last is among the pictures kept every `step`.
    local start=$SECONDS status=0 pictures=$out/frames step=1000
    while ((frames % step != 0)); do step=$((step / 10)); done
    rm -rf "$pictures"
    nice -n 19 "$capture" --frames $((frames + 1)) --keys "$keys_out" --drag "$drags_out" --watch $step \
        --every $step --out "$pictures" >"$out/frames.log" 2>&1 || status=$?
    local elapsed=$((SECONDS - start))
    local done_frames
    done_frames=$(awk '$1 == "frame" {f = $2 + 1} END {print f + 0}' "$out/frames.log")
    echo "   $done_frames frames in $elapsed s ($(awk -v f="$done_frames" -v s="$elapsed" 'BEGIN {printf "%.1f", f / (s ? s : 1)}') frames/s)" >&2
    awk '$1 == "frame" {n++; if (n == 1) {f = $4; fa = $7} l = $4; la = $7; if ($4 > m) m = $4; if ($7 > ma) ma = $7}
         END {if (n) printf "   VmRSS kB first %d last %d max %d; RssAnon kB first %d last %d max %d (%d samples)\n", f, l, m, fa, la, ma, n}' \
        "$out/frames.log" >&2
    if [ "$status" -ne 0 ]; then
        echo "soak: tankflow-capture failed (exit $status):" >&2
        grep -v '^frame ' "$out/frames.log" >&2 || true
        return 1
    fi
    # Streaks: the tracers still drawn where a fresh run of the same switches draws
    # them, and the flow still moving them (a still flow leaves dots).
    nice -n 19 "$capture" --frames 601 --keys X@0 --watch 600 --out "$out/frames-reference.png" \
        >"$out/frames-reference.log"
    local last reference last_speed reference_speed
    last=$(coloured_pixels "$pictures/$(printf 'frame_%06d.png' "$frames")")
    reference=$(coloured_pixels "$out/frames-reference.png")
    last_speed=$(awk '$1 == "frame" {s = $10} END {print s}' "$out/frames.log")
    reference_speed=$(awk '$1 == "frame" {s = $10} END {print s}' "$out/frames-reference.log")
    echo "   last picture: $last coloured pixels, largest speed $last_speed;" \
         "a fresh run after 600 frames: $reference, $reference_speed" >&2
    if ((last * 2 < reference)) || awk -v a="$last_speed" -v b="$reference_speed" 'BEGIN {exit !(a * 2 < b)}'; then
        echo "soak: the last picture (in $pictures) has lost its streaks" >&2
        return 1
    fi
}

status=0
if [ "$what" != frames ]; then soak_fuzz || status=1; fi
if [ "$what" != fuzz ]; then soak_frames || status=1; fi
exit $status
