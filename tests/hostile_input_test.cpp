// Hostile typing, end to end: whatever arrives on standard input, the program ends in an
// orderly way and the data file changes only through a save.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/backup_folder.h"
#include "files/data_folder.h"
#include "program_run.h"
#include "test_support.h"

namespace {

using namespace std::string_literals;

struct Hostile {
  const char* name;
  std::string typed;  // all at once, after the first menu; then the input ends
  bool saves;
};

std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// The campus as a save writes it after the typing of `typed`, run in process.
std::string savedAfter(const std::string& typed) {
  auto school = load(kCampus);
  converse(*school, typed.substr(0, typed.rfind("1\n")));
  return saved(*school);
}

TEST(HostileInput, EndsInOrderAndChangesNothingUnsaved) {
  const std::string longLine(2 << 20, 'x');
  const std::vector<Hostile> cases = {
      {"a 2 MiB choice line", "2" + longLine + "\n", false},
      {"a 2 MiB answer", "6\n" + longLine + "\n", false},
      {"a 2 MiB line of digits", std::string(2 << 20, '7') + "\n", false},
      {"NUL bytes", "\0\0\n2\n\0王大明\n8\n空研究所\n\0\n"s, false},
      {"lone CRs", "2\r王大明\r8\r空研究所\r新老師\r", false},
      {"invalid Big5", "5\n\xff\xfe\x80\n8\n\x80\n\xa4\n", false},
      {"end of input at the year", "7\n物理學系\n力學\nP1\n王大明\n", false},
      {"end of input at the semester", "7\n物理學系\n力學\nP1\n王大明\n93\n", false},
      {"end of input at a teacher's name", "8\n物理學系\n", false},
      {"thousands of choices", repeated("6\n物理學系\n3\n\nCS999\n0\nx\n", 3000), false},
      {"additions amid noise, then a save",
       "\xff\n8\n\xa4\xa4\n新老師\n8\n空研究所\n\0x\n7\n空研究所\nN\xff\nC\n\0x\n\n\n-7\n+2z\n1\n"s,
       true},
  };
  for (const Hostile& c : cases) {
    ProgramRun run;
    run.writeFile("vemo2.txt", kCampus);
    const std::string printed = run.run({{kChoicePrompt, c.typed, nullptr}});
    const std::string pause = kPausePrompt;
    ASSERT_GE(printed.size(), pause.size()) << c.name;
    EXPECT_EQ(printed.substr(printed.size() - pause.size()), pause) << c.name;
    EXPECT_EQ(run.exitStatus(), 0) << c.name;
    const std::string expected = c.saves ? savedAfter(c.typed) : kCampus;
    if (c.saves) {
      EXPECT_NE(expected, kCampus) << c.name;
    }
    EXPECT_EQ(run.readFile("vemo2.txt"), expected) << c.name;
    EXPECT_EQ(run.listing(), std::vector<std::string>{"vemo2.txt"}) << c.name;
  }
}

// A folder that another keeper named with a terminal's controls (CSI as the byte 0x9B, which
// an 8-bit terminal obeys; ESC; 0x9F) reaches no terminal as them, in any locale, through
// each message that shows a path: the list named at start, a folder with no list, and the
// note of an unfinished save, which names the backup.
TEST(HostileInput, AFoldersControlBytesReachNoTerminal) {
  if (windowsProgram()) GTEST_SKIP() << "a POSIX terminal";
  ProgramRun run;
  const std::string folder = run.path(
      "2026\x9b"
      "2J\x9bH\x9f\x1b]0;x\a");
  const std::string shown = "2026<9B>2J<9B>H<9F>^[]0;x^G";
  std::filesystem::create_directory(folder);
  std::ofstream(folder + "/vemo2.txt", std::ios::binary) << kCampus;
  ::setenv("XDG_STATE_HOME", run.stateHome().c_str(), 1);
  const std::string backup = BackupFolder::pathFor(DataFolder(folder + "/vemo2.txt").keyPath());
  ::unsetenv("XDG_STATE_HOME");
  std::filesystem::create_directories(std::filesystem::path(backup).parent_path());
  std::ofstream(backup, std::ios::binary) << kCampus;
  ASSERT_EQ(std::filesystem::path(backup).filename().string().find_first_of("\x9b\x9f\x1b"),
            std::string::npos);
  // A Big5 locale of the test's own where the system can make one.
  const std::string locales = run.path("locales");
  std::filesystem::create_directory(locales);
  const bool big5 =
      std::system(
          ("localedef -i zh_TW -f BIG5 '" + locales + "/zh_TW.BIG5' >/dev/null 2>&1").c_str()) == 0;
  if (!big5) std::cerr << "no zh_TW.BIG5 (localedef): tried in the C locale only\n";
  for (const std::string locale : {"C", "zh_TW.BIG5"}) {
    if (locale != "C" && !big5) continue;
    ::setenv("LOCPATH", locales.c_str(), 1);
    run.useLocale(locale);
    const struct {
      const char* name;
      std::vector<std::string> options;
      std::string said;
    } cases[] = {
        {"a folder with no list", {folder + "/x"}, run.path("") + shown + "/x"},
        {"the list named", {folder}, run.path("") + shown + "/vemo2.txt"},
        {"an unfinished save's backup", {folder}, std::filesystem::path(backup).filename()},
    };
    for (const auto& c : cases) {
      const Ran ran = run.runAtTerminal(c.options, "\x04");
      EXPECT_NE(ran.out.find(c.said), std::string::npos)
          << locale << ", " << c.name << ": " << ran.out;
      for (const char control : {'\x1b', '\a', '\x9b', '\x9f'}) {
        EXPECT_EQ(ran.out.find(control), std::string::npos)
            << locale << ", " << c.name << ": " << ran.out;
      }
    }
    ::unsetenv("LOCPATH");
  }
  EXPECT_TRUE(std::filesystem::remove(backup));
}

}  // namespace
