#!/usr/bin/env bash
# Keeps docs/ARCHITECTURE.md true: every path it names exists, and the
# include lines of every folder point only where the layers allow.
set -u
# The banned prefixes below are grep patterns (app/[A-Z]), not file names.
set -f
cd "$(dirname "$0")/../.."
failed=0
fail() { echo "check-architecture: $*"; failed=1; }

# Paths: backticked words with at least one slash inside (build outputs
# and placeholders aside).
while read -r path; do
  case "$path" in build/* | *'<'* | *'*'* | *'$'*) continue ;; esac
  [ -e "$path" ] || fail "docs/ARCHITECTURE.md names $path, which does not exist"
done < <(grep -o '`[A-Za-z0-9_.-][^` ]*/[^` ]*`' docs/ARCHITECTURE.md | tr -d '`' | sort -u)

# Includes: folder pattern, then the include prefixes it may not use.
rules=(
  "platform/:app/ analysis/ device/ calibration/ display/ skin/ res/ jacket/ host/ tools/ tests/"
  "jacket/:app/ analysis/ device/ calibration/ display/ skin/ res/ host/ tools/ tests/ platform/ui/ platform/gdi/ platform/afx/"
  "analysis/:app/ device/ calibration/ display/ skin/ res/ jacket/ host/ tools/ tests/ platform/ui/ platform/gdi/ platform/afx/ platform/kernel/"
  "device/:app/ analysis/ calibration/ display/ skin/ res/ jacket/ host/ tools/ tests/"
  "app/:jacket/ host/ tools/ tests/"
  "meter/:app/[A-Z] formats/ calibration/ display/ skin/ res/ jacket/ host/ tools/ tests/ platform/ui/ platform/gdi/ platform/afx/"
  "calibration/:app/[A-Z] formats/ display/ jacket/ host/ tools/ tests/"
  "display/:app/[A-Z] formats/ jacket/ host/ tools/ tests/"
  "skin/:app/ jacket/ host/ tools/ tests/"
  "charts/:app/ skin/ jacket/ host/ tools/ tests/"
  "res/:jacket/ host/ tools/ tests/"
  "host/:tools/ tests/"
  "tools/:host/ tests/"
)
for rule in "${rules[@]}"; do
  folder=${rule%%:*}
  for banned in ${rule#*:}; do
    hits=$(git ls-files -- "$folder" | grep -E '\.(cpp|h)$' | xargs -r grep -Hn "^#include \"$banned" 2>/dev/null)
    [ -n "$hits" ] && fail "$folder must not include $banned:"$'\n'"$hits"
  done
done

[ $failed -eq 0 ] && echo "check-architecture: paths and layers as documented"
exit $failed
