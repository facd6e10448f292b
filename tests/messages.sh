#!/usr/bin/env bash
# Every message that the sources mark (tr, trn, say, sayn) is in po/zh_TW.po, translated and
# not fuzzy: the template is made anew from the sources and merged with the translation, and
# msgfmt --check --statistics must count every message translated. Each message is ASCII (the
# program looks it up by its bytes, which are Big5 where they are not), and every translation
# is Big5. Skipped (77) without gettext's tools.
#
#   messages.sh SOURCE_DIR
set -u
source=$1
for tool in xgettext msgmerge msgfmt msgconv; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool (Debian: gettext)"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

cd "$source" || fail "no $source"
bash po/make-template.sh "$scratch/courses.pot" || fail "xgettext failed"
msgmerge --quiet --no-fuzzy-matching -o "$scratch/merged.po" po/zh_TW.po "$scratch/courses.pot" ||
  fail "msgmerge failed"
statistics=$(msgfmt --check --statistics -o /dev/null "$scratch/merged.po" 2>&1) ||
  fail "msgfmt --check: $statistics"
case "$statistics" in
  *fuzzy* | *untranslated*) fail "not every message is translated: $statistics" ;;
esac
msgattrib --only-obsolete "$scratch/merged.po" 2>/dev/null | grep -q '^#~ msgid' &&
  fail "po/zh_TW.po holds translations of messages the sources no longer have"
LC_ALL=C grep -n '^msgid .*[^ -~]' "$scratch/courses.pot" &&
  fail "a message holds a character that is not ASCII: give it as a value ({1})"
msgconv --to-code=BIG5 -o /dev/null po/zh_TW.po || fail "a translation is not Big5"
cmp -s <(sed -n '/^msgid "."/,$p' "$scratch/courses.pot") <(sed -n '/^msgid "."/,$p' po/courses.pot) ||
  echo "note: po/courses.pot is older than the sources (cmake --build build --target courses_pot)"
echo "messages: $statistics; every message ASCII, every translation Big5"
