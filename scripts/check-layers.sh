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

# Inside the layers: a node type's folder never includes another type's folder (shared code lives at
# the top of nodes/), and a GUI subsystem never includes another subsystem except the shared kit.
gui_kit="kit"
while IFS= read -r hit; do
    file="${hit%%:*}"
    inc="$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${hit#*:}")"
    IFS=/ read -r from_top from_sub _ <<<"$file"
    IFS=/ read -r to_top to_sub to_rest <<<"$inc"
    # Only files inside a subfolder, including a file inside another subfolder of the same layer.
    [ "$from_top" = "$to_top" ] && [ -n "$to_rest" ] && [[ "$file" == */*/* ]] || continue
    [ "$from_sub" != "$to_sub" ] || continue
    if [ "$from_top" = "nodes" ]; then
        echo "node types: $file includes $inc (one node type's folder never includes another's)"
        status=1
    elif [ "$from_top" = "gui" ] && [ "$to_sub" != "$gui_kit" ]; then
        echo "gui subsystems: $file includes $inc (subsystems share code only through gui/$gui_kit/)"
        status=1
    fi
done < <(git ls-files -- 'nodes/*/*' 'gui/*/*' | grep -E '\.(h|cpp)$' | xargs -r grep -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' || true)

[ $status -eq 0 ] && echo "layer order: every include points down; node types and GUI subsystems keep to their folders"
exit $status
