#!/usr/bin/env bash
# The layer check on small trees of its own: it passes a clean tree, fails an upward include, and
# fails with its reason, never its success line, where it cannot list the sources.
set -uo pipefail
script="$1/scripts/check-layers.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
success="every include points down"

# expect NAME DIR WANT_EXIT TEXT: runs the check in DIR, wants its exit status and TEXT in its output.
expect() {
    local out status
    out="$(bash "$2/scripts/check-layers.sh" 2>&1)"
    status=$?
    if [ "$3" = 0 ] && [ $status -ne 0 ]; then
        echo "FAIL $1: exit $status, wanted 0: $out"; failures=$((failures + 1)); return
    fi
    if [ "$3" != 0 ] && [ $status -eq 0 ]; then
        echo "FAIL $1: exit 0, wanted a failure: $out"; failures=$((failures + 1)); return
    fi
    if ! grep -qF -- "$4" <<<"$out"; then
        echo "FAIL $1: no \"$4\" in: $out"; failures=$((failures + 1)); return
    fi
    if [ "$3" != 0 ] && grep -qF -- "$success" <<<"$out"; then
        echo "FAIL $1: the success line came with a failure: $out"; failures=$((failures + 1)); return
    fi
    echo "ok $1"
}

# tree NAME: a git checkout with the script and two layers, the upper including the lower.
tree() {
    local dir="$work/$1"
    mkdir -p "$dir/scripts" "$dir/framework" "$dir/gui/kit" "$dir/tests"
    cp "$script" "$dir/scripts/"
    printf '#pragma once\n' >"$dir/framework/Base.h"
    printf '#include "framework/Base.h"\n' >"$dir/gui/kit/Widget.h"
    printf '#include "gui/kit/Widget.h"\n' >"$dir/tests/WidgetTest.cpp"
    git -C "$dir" init -q
    git -C "$dir" add -A
    echo "$dir"
}

clean="$(tree clean)"
expect "a clean tree passes, test files may include anything" "$clean" 0 "$success"

up="$(tree up)"
printf '#include "gui/kit/Widget.h"\n' >"$up/framework/Up.cpp"
git -C "$up" add -A
expect "an upward include fails" "$up" 1 "framework/Up.cpp includes gui/kit/Widget.h"

none="$(tree none)"
rm "$none/gui/kit/Widget.h"
printf '#pragma once\n' >"$none/gui/kit/Widget.h"
git -C "$none" add -A
expect "sources without a single include pass" "$none" 0 "$success"

copy="$work/copy"
cp -r "$clean" "$copy" && rm -rf "$copy/.git"
expect "a copy that is no checkout fails with its reason" "$copy" 1 "cannot list the sources"

empty="$work/empty"
mkdir -p "$empty/scripts" && cp "$script" "$empty/scripts/" && git -C "$empty" init -q
expect "a checkout with no sources fails with its reason" "$empty" 1 "cannot list the sources"

nogit="$work/nogit"
mkdir -p "$nogit/bin"
for tool in bash dirname grep awk mktemp rm cat; do ln -s "$(command -v $tool)" "$nogit/bin/$tool"; done
out="$(PATH="$nogit/bin" bash "$clean/scripts/check-layers.sh" 2>&1)"; status=$?
if [ $status -ne 0 ] && grep -qF "git is not installed" <<<"$out" && ! grep -qF "$success" <<<"$out"; then
    echo "ok a machine without git fails with its reason"
else
    echo "FAIL a machine without git: exit $status: $out"; failures=$((failures + 1))
fi

[ $failures -eq 0 ]
