#!/usr/bin/env bash
# Writes the message template of the sources to OUT: every message marked by tr, trn, say,
# sayn or noop, sorted, without the places it stands. The build's courses_pot target and the
# test of the translation both make it so.
#
#   po/make-template.sh OUT          (from any folder)
set -euo pipefail
out=$(realpath -m "$1")
cd "$(dirname "$0")/.."
find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort >"$out.sources"
trap 'rm -f "$out.sources"' EXIT
xgettext --from-code=UTF-8 --language=C++ --keyword=tr --keyword=trn:1,2 --keyword=say:2 \
  --keyword=sayn:2,3 --keyword=noop --add-comments=TRANSLATORS: --no-location --sort-output \
  --package-name=courses --package-version=1.0.0 \
  --msgid-bugs-address=courses-maintainers@courses-project.org -o "$out" -f "$out.sources"
