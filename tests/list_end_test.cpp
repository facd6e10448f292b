// What follows the list in its file is not the list, end to end: it is never read, backed up or
// written back, `--check` reports it, and the next save drops it. But a list whose last line
// has no line end ends the file: a byte added there changes the list.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"
#include "test_support.h"

namespace {

const char kAddition[] = "8\n物理學系\n新老師\n";

// Adds `tail` of `size` bytes, a hole where it is empty, after the bytes of `path`.
void addTail(const std::string& path, const std::string& tail, off_t size) {
  std::ofstream(path, std::ios::binary | std::ios::app) << tail;
  if (tail.empty()) {
    ASSERT_EQ(::truncate(path.c_str(), size), 0);
  }
}

// A fellow keeper adds two gigabytes after the list: the save in place backs up the list's own
// bytes alone (a backup of the whole file would pass the limit on a file's size), and the saved
// list has no tail.
TEST(ListEnd, ASaveInPlaceCopiesAndKeepsOnlyTheList) {
  if (windowsProgram()) GTEST_SKIP() << "the limit on a file's size is POSIX's";
  ProgramRun run;
  run.writeFile("vemo2.txt", sampleUniversity());
  addTail(run.path("vemo2.txt"), "", off_t{2} << 30);
  // A second link: the save goes in place.
  ASSERT_EQ(::link(run.path("vemo2.txt").c_str(), run.path("link.txt").c_str()), 0);
  run.limitFileSize(1 << 20);
  const std::string printed =
      run.run({{kChoicePrompt, kAddition, nullptr}, choose("1"), pressEnter()});
  EXPECT_EQ(printed,
            kMenu + std::string("請輸入系所名稱: 請輸入教師姓名: ") + kMenu + kPausePrompt);
  EXPECT_EQ(run.readFile("vemo2.txt"), savedAfter(sampleUniversity(), kAddition));
  EXPECT_EQ(run.readFile("link.txt"), savedAfter(sampleUniversity(), kAddition));
}

TEST(ListEnd, CheckReportsTheBytesAfterTheList) {
  ProgramRun run;
  run.writeFile("vemo2.txt", kCampus);
  const long lines = static_cast<long>(std::count(kCampus, kCampus + std::strlen(kCampus), '\n'));
  addTail(run.path("vemo2.txt"), "\n\nzzz\n", 0);
  const Ran ran = run.runWithOptions({"--check"});
  EXPECT_EQ(ran.status, 1);
  const std::string said =
      withPlatformLineEnds("vemo2.txt: 6 bytes after the end of the list (line " +
                           std::to_string(lines) + "), which the next save drops\n");
  // After the other findings; only remarks follow.
  EXPECT_NE(ran.out.find(said + withPlatformLineEnds("vemo2.txt: 3 remarks")), std::string::npos)
      << ran.out;
}

// A scheduled check raises its alarm for the tail alone: the sample has no other finding.
TEST(ListEnd, TheTailAloneFailsTheCheck) {
  ProgramRun run;
  run.writeFile("vemo2.txt", sampleUniversity());
  ASSERT_EQ(run.runWithOptions({"--check"}).status, 0);
  addTail(run.path("vemo2.txt"), "備註\n", 0);
  const Ran ran = run.runWithOptions({"--check"});
  EXPECT_EQ(ran.status, 1) << ran.out;
  EXPECT_NE(ran.out.find("vemo2.txt: 5 bytes after the end of the list"), std::string::npos)
      << ran.out;
}

// The list's last line has no line end; another program adds to that line while the list is
// open: the save sees another list, and makes this run's addition on it.
TEST(ListEnd, ALastLineWithoutItsEndThatGrowsIsAChange) {
  std::string list = sampleUniversity();
  ASSERT_EQ(list.back(), '\n');
  list.pop_back();
  ProgramRun run;
  run.writeFile("vemo2.txt", list);
  run.start();
  ASSERT_TRUE(run.await(kChoicePrompt));
  run.type(kAddition);
  ASSERT_TRUE(run.await(kChoicePrompt));
  addTail(run.path("vemo2.txt"), "X", 0);
  run.play({choose("1"), pressEnter()});
  const std::string printed = run.finish();
  EXPECT_NE(printed.find("vemo2.txt had changed since it was read"), std::string::npos) << printed;
  EXPECT_EQ(run.readFile("vemo2.txt"), savedAfter(list + "X", kAddition));
}

}  // namespace
