#!/usr/bin/env bash
# A tool's long options as its --help lists them, as its manual page describes
# them (OPTIONS) and as the README's section on it names them: the three must
# be the same set, so that none of them falls behind the others.
#   options-agree.sh TOOL MANUAL-PAGE README
set -euo pipefail
tool=$1 page=$2 readme=$3
name=$(basename "$tool")

"$tool" --help | grep -oE -- '--[a-z]+' | sort -u >help.options || true
# In the page, options are written \-\-name in the OPTIONS section's .TP items.
sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page" | grep -A1 '^\.TP' | grep -oE '\\-\\-[a-z]+' | sed 's/\\//g' |
    sort -u >manual.options || true
# In the README's section, the synopsis and the bullets that describe options.
sed -n "/^## $name\$/,/^## /p" "$readme" | grep -E -- "^    $name \[|^- \`--" | grep -oE -- '--[a-z]+' |
    sort -u >readme.options || true

status=0
for source in manual readme; do
    if ! diff -u --label "$name --help" --label "$source" help.options $source.options; then
        echo "options-agree: $name's $source and --help differ (lines with - are in --help only)" >&2
        status=1
    fi
done
[ -s help.options ] || { echo "options-agree: $name --help lists no options" >&2; status=1; }
exit $status
