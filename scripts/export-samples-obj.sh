#!/usr/bin/env bash
# Exports every installed sample model to OBJ with the given build. Without a reference folder the
# files are written to the output folder; with one, every file the reference holds (OBJ, material
# library, side file, maps) is compared byte for byte with the one written and each difference listed;
# PNG maps by their size, channels and decoded pixels, since their compressed bytes may differ.
# Usage: scripts/export-samples-obj.sh <build folder> <output folder> [reference folder]
# OMP_NUM_THREADS in the environment chooses the threads, so runs on 1 and 8 threads compare too.
set -euo pipefail
build="$(cd "$1" && pwd)"
mkdir -p "$2"
out="$(cd "$2" && pwd)"
reference="${3:+$(cd "$3" && pwd)}"
program="$build/bin/arborvane"
[ -x "$program" ] || { echo "no $program: build the target arborvane first" >&2; exit 1; }
mkdir -p "$out"
if [ -n "$reference" ] && ! command -v identify > /dev/null; then
    echo "comparing maps needs ImageMagick (identify, convert): apt-get install imagemagick" >&2
    exit 1
fi
# Same width, height, channels, depth and pixels.
same_png_pixels() {
    [ "$(identify -format '%w %h %[channels] %z' "$1")" = "$(identify -format '%w %h %[channels] %z' "$2")" ] &&
        cmp -s <(convert "$1" -depth 16 rgba:-) <(convert "$2" -depth 16 rgba:-)
}
status=0
while IFS= read -r sample; do
    name="$(basename "$sample" .avp)"
    group="$(basename "$(dirname "$sample")")"
    folder="$out/$group-$name"
    rm -rf "$folder"
    mkdir -p "$folder"
    if ! (cd "$folder" && "$program" "$sample" -export "$folder/$name.obj" > "$folder/output.txt" 2>&1); then
        echo "$group/$name: the export failed"
        status=1
        continue
    fi
    [ -n "$reference" ] || continue
    for file in "$reference/$group-$name"/*; do
        base="$(basename "$file")"
        [ "$base" != output.txt ] || continue
        if [ ! -f "$folder/$base" ]; then
            echo "$group/$name: $base was not written"
            status=1
        elif [[ "$base" == *.png ]]; then
            same_png_pixels "$file" "$folder/$base" || { echo "$group/$name: $base differs in its pixels"; status=1; }
        elif ! cmp -s "$file" "$folder/$base"; then
            echo "$group/$name: $base differs"
            status=1
        fi
    done
done < <(find "$build/samples" -name '*.avp' | sort)
[ -z "$reference" ] || [ "$status" -ne 0 ] || echo "every sample's exported files are identical to the reference"
exit "$status"
