/*
 * Turns the option words into one call of the function that carries the option out, and passes
 * that function's exit status back. runOptions tries the accepted forms by first word and word
 * count and returns at the first that fits; what falls through is misuse, told on `err` with
 * status 2. refusedWords runs after those matches, so it meets wrong counts rather than right
 * uses, and the unknown-option line takes whatever it lets pass.
 */
#include "options/command_line.h"

#include "base/messages.h"
#include "options/check_option.h"
#include "options/export_option.h"
#include "options/find_option.h"
#include "options/history_options.h"
#include "options/list_editor.h"

namespace {

using messages::say;

// What --help prints, in the chosen language.
const char* usage() {
  // The adjacent literals join into one string, so the whole text is a single message for tr.
  // Nothing ties it to the tests in runOptions: an option added there has to be described here by
  // hand.
  return messages::tr(
      "Usage: courses [LIST] [--check | --edit | --export courses | --export teachers |\n"
      "                --export html | --find WORD... | --history | --history N |\n"
      "                --restore N | --help | -h | --version]\n"
      "Keeps a university's course list in the file vemo2.txt (Big5) of the current folder,\n"
      "or of the folder LIST, which names that folder or the file vemo2.txt in it.\n"
      "\n"
      "Without an option it shows a menu of eight functions:\n"
      "  1. save the list and end\n"
      "  2. a teacher, by name: the unit that lists the teacher\n"
      "  3. a course, by name, or by code when no name is given\n"
      "  4. the courses a teacher teaches\n"
      "  5. the courses of a department or institute\n"
      "  6. the teachers of a department or institute\n"
      "  7. add a course, taught by a known teacher\n"
      "  8. add a teacher to a department or institute\n"
      "\n"
      "Options (each reads vemo2.txt; only --edit and --restore write it):\n"
      "  --check             load the list; print its size, every course whose teacher is\n"
      "                      not listed, and every name that is not whole Big5 characters or\n"
      "                      holds a control byte, with its line (exit status 1 when the list\n"
      "                      cannot be read or anything is reported)\n"
      "  --edit              correct the list in an editor ($VISUAL, $EDITOR, else editor or\n"
      "                      vi) as UTF-8 text, one field a line: a label, a colon, the value;\n"
      "                      saved when the editor ends, if the text reads; if vemo2.txt\n"
      "                      changed meanwhile, at a terminal the edit can be carried over\n"
      "                      onto it, elsewhere it is kept (exit status 1 when nothing was\n"
      "                      saved)\n"
      "  --export courses    the courses as CSV in UTF-8 on standard output\n"
      "  --export teachers   the teachers as CSV in UTF-8 on standard output\n"
      "                      (for a spreadsheet: a byte order mark first, and a ' before a\n"
      "                      name that begins with = + - @, a tab or a CR)\n"
      "  --export html       the whole list as one web page in UTF-8 on standard output, to\n"
      "                      read, search and print in a browser, needing no other file\n"
      "  --find WORD...      every college, unit, teacher and course (by name or code) whose\n"
      "                      name holds every WORD, anywhere, ASCII letters in either case\n"
      "                      (exit status 1 when nothing is found)\n"
      "  --history           the earlier versions of the list that this user's saves\n"
      "                      replaced, newest first: when, by whom, by which save, what each\n"
      "                      held and what that save changed (at most 50, and 100 MB)\n"
      "  --history N         what version N holds that the list does not, and the reverse,\n"
      "                      as diff -u shows the lists' texts (1 is the newest)\n"
      "  --restore N         make version N the list again; the list it replaces is kept,\n"
      "                      so --restore 1 undoes it (asks first at a terminal)\n"
      "  --help, -h          this text\n"
      "  --version           the program's version\n");
}

// The words that follow an option that takes none, or the wrong count of them: said in words
// of the option's own. False when `options` are used rightly as far as this can tell.
bool refusedWords(const std::vector<std::string>& options, std::ostream& err) {
  // Needs at least one word, since options[0] is read unchecked; runOptions tests for empty before
  // the call.
  const std::string& option = options[0];
  // Matches the one-word forms in runOptions. An option left out here would, given an extra word,
  // be reported as unknown although it exists.
  const bool takesNone = option == "--check" || option == "--edit" || option == "--help" ||
                         option == "-h" || option == "--version";
  // For "--check now please" the message names --check and "now"; later words are not quoted.
  if (takesNone && options.size() > 1) {
    say(err, "courses: {1} takes no word after it, and was given {2}; see courses --help\n", option,
        options[1]);
    return true;
  }
  // Reached with no number or with two or more words after it. "--restore x" has the right count
  // and has already gone to restoreVersion, so the word itself is not judged here.
  if (option == "--restore" && options.size() != 2) {
    say(err,
        "courses: --restore takes the number of a version: courses --restore N, where 1 is "
        "the newest (courses --history lists them)\n");
    return true;
  }
  // Both one and two words are valid forms, so the limit is three words or more.
  if (option == "--history" && options.size() > 2) {
    say(err,
        "courses: --history takes at most the number of a version: courses --history, or "
        "courses --history N\n");
    return true;
  }
  // "--export courses extra" also ends here, as do words that name no option.
  return false;
}

}  // namespace

// `in` and `typed` are handed on to the edit and the restore alone; the other options get just the
// output streams.
int runOptions(const std::vector<std::string>& options, std::istream& in, bool typed,
               std::ostream& out, std::ostream& err) {
  if (options.size() == 1 && (options[0] == "--help" || options[0] == "-h")) {
    out << usage();
    // Flushed before the stream is tested, because a failed write of buffered text, on a full disk
    // for instance, may not show until then.
    out.flush();
    return out ? 0 : 1;
  }
  if (options.size() == 1 && options[0] == "--version") {
    // COURSES_VERSION must expand to a string literal, as it is joined to its neighbours at
    // compile time.
    out << "courses " COURSES_VERSION "\n";
    out.flush();
    return out ? 0 : 1;
  }
  if (options.size() == 1 && options[0] == "--check") return checkList(out, err);
  if (options.size() == 1 && options[0] == "--edit") return editList(in, typed, out, err);
  if (options.size() == 1 && options[0] == "--history") return listVersions(out, err);
  if (options.size() == 2 && options[0] == "--history") return showVersion(options[1], out, err);
  if (options.size() == 2 && options[0] == "--restore") {
    return restoreVersion(options[1], in, typed, out, err);
  }
  // A format that isExportFormat does not accept falls through to the message below.
  if (options.size() == 2 && options[0] == "--export" && isExportFormat(options[1])) {
    return exportList(options[1], out, err);
  }
  // Catches "--export" alone and with an unaccepted format.
  if (!options.empty() && options[0] == "--export" && options.size() <= 2) {
    say(err,
        "courses: --export takes courses, teachers or html: --export courses, --export "
        "teachers, --export html; see courses --help\n");
    return 2;
  }
  // No count is tested, so a bare "--find" goes there too, and the option itself stays in the list
  // as its first element.
  if (!options.empty() && options[0] == "--find") return findInList(options, out, err);
  if (!options.empty() && refusedWords(options, err)) return 2;
  std::string words;
  // {"--chek", "now"} becomes "--chek now": a space goes in once `words` holds something.
  for (const std::string& option : options) words += (words.empty() ? "" : " ") + option;
  say(err, "courses: unknown option {1}; see courses --help\n", words);
  return 2;
}
