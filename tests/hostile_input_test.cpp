// Hostile typing, end to end: whatever arrives on standard input, the program ends in an
// orderly way and the data file changes only through a save.
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

}  // namespace
