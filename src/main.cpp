// The program entry: the course list of the data file "vemo2.txt" in the current working
// directory, or in the folder that the command line names first, kept at the console; or, with
// options, checked or exported (courses --help).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "base/messages.h"
#include "options/command_line.h"
#include "options/list_argument.h"
#include "program.h"
#include "text/console.h"
#include "text/terminal.h"

namespace {

#ifndef _WIN32
// Where the locale that the environment asks for is not installed, its name is believed, and
// one line says so and how to add it.
void sayMissingLocale() {
  const std::string name = Terminal::missingLocale();
  if (name.empty() || name == "C" || name == "POSIX") return;
  if (!::isatty(STDOUT_FILENO) && !::isatty(STDERR_FILENO)) return;  // no person reads it
  const size_t dot = name.find('.');
  const std::string language = name.substr(0, std::min(dot, name.find('@')));
  if (dot == std::string::npos) {
    messages::say(std::cerr,
                  "courses: the locale {1} is not installed; to add it, run: sudo "
                  "dpkg-reconfigure locales\n",
                  name);
    return;
  }
  std::string codeset = name.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  messages::say(std::cerr,
                "courses: the locale {1} is not installed, so its name is taken for its "
                "characters ({2}); to add it, run: sudo localedef -i {3} -f {2} {1}\n",
                name, codeset, language);
}
#endif

int run(const std::vector<std::string>& words) {
  const bool namesList = list_argument::namesList(words);
  const std::vector<std::string> options(words.begin() + (namesList ? 1 : 0), words.end());
  // At a terminal the dialogue is shown and typed in the terminal's own encoding; an export
  // is bytes for other programs, never console text.
  std::optional<Terminal> terminal;
  std::optional<Terminal::ShownBytes> shownExport;
  if (options.empty() || options[0] != "--export") {
    terminal.emplace(std::cin, std::cout, std::cerr, !options.empty());
  } else {
    shownExport.emplace(std::cout);  // at a terminal, names, not commands
  }
#ifndef _WIN32
  if (terminal.has_value()) sayMissingLocale();
#endif
  if (namesList && !list_argument::enter(words, std::cerr)) {
#ifdef _WIN32
    // Started without an option (a double-click, a drop, a shortcut), the program has a
    // console of its own, which closes with it: the refusal stays until it is read.
    if (options.empty()) {
      Console console(std::cin, std::cout, terminal.has_value() && terminal->typed());
      console.out() << "Press <enter> to continue ...\n";
      console.readAnswer();
    }
#endif
    return EXIT_FAILURE;
  }
  if (namesList && terminal.has_value() && terminal->errorsShown()) {
    std::error_code unknown;
    messages::say(std::cerr, "courses: the list is {1}\n",
                  ShownPath{std::filesystem::current_path(unknown) / "vemo2.txt"});
  }
  if (!options.empty()) {
    const bool typed = terminal.has_value() && terminal->typed();
    return runOptions(options, std::cin, typed, std::cout, std::cerr);
  }
  Console console(std::cin, std::cout, terminal.has_value() && terminal->typed());
  if (console.typed()) Terminal::catchInterrupts();
  runProgram(console, terminal.has_value() && terminal->errorsShown() ? &std::cerr : nullptr);
  std::cout.flush();
  return std::cout ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  messages::chooseLanguage();
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {
    // Everything on the way has been undone: a save in progress left the old file, or put its
    // bytes back from the backup.
    std::cout.flush();
    messages::say(std::cerr, "courses: out of memory; vemo2.txt is as it was\n");
    return EXIT_FAILURE;
  }
}
