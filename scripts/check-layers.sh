#!/usr/bin/env bash
# Fails on an #include that points up the layer order. Lower layers never see higher ones, so
# everything below gui/ and app/ builds and tests without a display.
# Inside the layers: a node type's folder never includes another type's folder (shared code lives at
# the top of nodes/), and a GUI subsystem never includes another subsystem except the shared kit.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

# The layer order, lowest first; folders in one entry know each other.
layers="framework|mesh|assets|scene|nodes model|geometry|export|render|gui|app"
# Includes that must point up, one "file include" pair a line, each with its reason above it.
allow="$root/scripts/layer-allow.txt"
[ -f "$allow" ] || allow=/dev/null

# The sources outside tests and bench, as git tracks them. Listed first, so that a machine without
# git, or a copy that is no checkout, fails here with its reason instead of checking nothing.
if ! command -v git >/dev/null 2>&1; then
    echo "layer order: cannot list the sources: git is not installed (scripts/setup.sh installs it)" >&2
    exit 1
fi
if ! listing="$(git ls-files -- '*.h' '*.cpp' 2>&1)"; then
    echo "layer order: cannot list the sources: $listing" >&2
    exit 1
fi
sources=()
while IFS= read -r file; do
    case "$file" in "" | tests/* | bench/*) ;; *) sources+=("$file") ;; esac
done <<<"$listing"
if [ ${#sources[@]} -eq 0 ]; then
    echo "layer order: cannot list the sources: git lists no .h or .cpp file in $root" >&2
    exit 1
fi

# Every include line ("file:#include ..."): grep exits 1 when no file has one, 2 when it cannot read one.
includes="$(mktemp)"
trap 'rm -f "$includes"' EXIT
status=0
grep -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' -- "${sources[@]}" >"$includes" || status=$?
if [ $status -gt 1 ]; then
    echo "layer order: cannot read the sources' include lines (grep exit $status)" >&2
    exit 1
fi

# One awk pass over the include lines.
awk -v layers="$layers" -v kit="kit" -v allowfile="$allow" '
    BEGIN {
        n = split(layers, groups, "|")
        for (i = 1; i <= n; i++) {
            m = split(groups[i], dirs, " ")
            for (j = 1; j <= m; j++) rank[dirs[j]] = i
        }
        while ((getline line < allowfile) > 0) if (line !~ /^#/) allowed[line] = 1
        status = 0
    }
    {
        file = $0; sub(/:.*/, "", file)
        inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc)
        nf = split(file, f, "/"); ni = split(inc, t, "/")
        from = f[1]; to = t[1]
        if (!(from in rank) || !(to in rank)) next
        if (rank[to] > rank[from]) {
            if (!((file " " inc) in allowed)) {
                printf "layer order: %s includes %s (%s/ is above %s/)\n", file, inc, to, from
                status = 1
            }
            next
        }
        # Only a file inside a subfolder including a file inside another subfolder of its layer.
        if (from != to || nf < 3 || ni < 3 || f[2] == t[2]) next
        if (from == "nodes") {
            printf "node types: %s includes %s (one node type'"'"'s folder never includes another'"'"'s)\n", file, inc
            status = 1
        } else if (from == "gui" && t[2] != kit) {
            printf "gui subsystems: %s includes %s (subsystems share code only through gui/%s/)\n", file, inc, kit
            status = 1
        }
    }
    END {
        if (status == 0) print "layer order: every include points down; node types and GUI subsystems keep to their folders"
        exit status
    }' "$includes"
