#!/usr/bin/env bash
# Fails on an #include that points up the layer order. Lower layers never see higher ones, so
# everything below gui/ and app/ builds and tests without a display.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

# The layer order, lowest first; folders on one line know each other.
layers=(
    "framework"
    "mesh"
    "assets"
    "scene"
    "nodes model"
    "geometry"
    "export"
    "render"
    "gui"
    "app"
)
declare -A rank
for i in "${!layers[@]}"; do
    for d in ${layers[$i]}; do rank[$d]=$i; done
done

# Includes that must point up, one "file include" pair a line, each with its reason above it.
allow="$root/scripts/layer-allow.txt"

status=0
while IFS= read -r hit; do
    file="${hit%%:*}"
    inc="$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${hit#*:}")"
    from="${file%%/*}"
    to="${inc%%/*}"
    [ -n "${rank[$from]:-}" ] && [ -n "${rank[$to]:-}" ] || continue
    if [ "${rank[$to]}" -gt "${rank[$from]}" ]; then
        if [ -f "$allow" ] && grep -qxF "$file $inc" "$allow"; then
            continue
        fi
        echo "layer order: $file includes $inc (${to}/ is above ${from}/)"
        status=1
    fi
done < <(git ls-files -- '*.h' '*.cpp' | grep -vE '^(tests|bench)/' | xargs grep -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' || true)

[ $status -eq 0 ] && echo "layer order: every include points down"
exit $status
