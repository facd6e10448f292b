// One list in a folder that keepers share, as an office keeps it on a network drive, end to
// end: folders named in any script, copies on several PCs saving at once, and a save that
// changes nothing of the file but its bytes (its attributes, its links, a reader holding it
// open). For the Windows program under Wine, a second Wine prefix, with a wine server of its
// own, is a second PC on the same folder (COURSES_SECOND_WINEPREFIX names it); the Windows
// helper hold_open.exe beside the program holds the list open as another program would.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"
#include "test_support.h"

namespace {

const std::string kPause = kPausePrompt;
const std::string kAskUnit = "請輸入系所名稱: ";
const std::string kAskTeacher = "請輸入教師姓名: ";

std::string addTeacher(const std::string& unit, const std::string& name) {
  return "8\n" + unit + "\n" + name + "\n";
}

// All that a run prints that adds one teacher and saves, when nothing goes wrong.
const std::string kAddedAndSaved = kMenu + kAskUnit + kAskTeacher + kMenu + kPause;

// Runs a copy of the program in `run`'s folder that adds `typed` and saves; all it printed.
std::string addAndSave(ProgramRun& run, const std::string& typed) {
  return run.run({{kChoicePrompt, typed, nullptr}, choose("1"), pressEnter()});
}

// The second Wine prefix, the second PC; empty when there is none.
std::string secondPrefix() {
  const char* prefix = std::getenv("COURSES_SECOND_WINEPREFIX");
  return prefix != nullptr ? prefix : "";
}

// What `wine cmd /c COMMAND` prints, run in `folder`.
std::string windowsCommand(const std::string& folder, const std::string& command) {
  const std::string line = "cd '" + folder + "' && wine cmd /c " + command + " 2>/dev/null";
  FILE* pipe = ::popen(line.c_str(), "r");
  std::string printed;
  if (pipe == nullptr) return printed;
  char chunk[4096];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
    printed.append(chunk, got);
  ::pclose(pipe);
  return printed;
}

// The attribute letters that attrib shows for `name` in `folder` ("A", "A H", ...).
std::string attributesOf(const std::string& folder, const std::string& name) {
  const std::string shown = windowsCommand(folder, "attrib " + name);
  const size_t drive = shown.find(":\\");
  std::string letters;
  for (size_t i = 0; drive != std::string::npos && i + 1 < drive; ++i) {
    if (shown[i] != ' ') letters += shown[i];
  }
  return letters;
}

// A folder below `run`'s, made as the path `relative` (UTF-8 names, whatever the program's
// own encoding), with the sample list in it.
std::string listIn(const ProgramRun& run, const std::string& relative) {
  const std::string folder = run.folder() + "/" + relative;
  std::filesystem::create_directories(folder);
  ProgramRun(folder).writeFile("vemo2.txt", sampleUniversity());
  return folder;
}

TEST(SharedFolder, AFolderOfAnyNameHoldsTheList) {
  std::string deep;
  for (int i = 0; i < 10; ++i) deep += std::string(i ? "/" : "") + u8"資訊工程學系課程清單資料夾甲";
  struct Case {
    std::string name;
    std::string folder;
    size_t length;  // or else a path of so many characters
  };
  // The deep path fits the old limit of 260 characters in UTF-16, but not in code page 950.
  // Near that limit the system's replace makes a name of its own beside the list that does
  // not fit (seen under Wine at 259 to 261), and the save goes on in place.
  std::vector<Case> cases = {
      {"Chinese", u8"課程清單", 0},
      {"kana", u8"かなカナ", 0},
      {"an emoji", u8"清單😀", 0},
      {"a deep Chinese path", deep, 0},
  };
  for (size_t length = 255; length <= 263; ++length) {
    cases.push_back({"a path of " + std::to_string(length) + " characters", "", length});
  }
  const std::string typed = addTeacher("物理學系", "新老師");
  for (const Case& c : cases) {
    ProgramRun base;
    ProgramRun run(listIn(base, c.length ? folderForPathLength(base, c.length) : c.folder));
    EXPECT_EQ(addAndSave(run, typed), kAddedAndSaved) << c.name;
    EXPECT_EQ(run.readFile("vemo2.txt"), savedAfter(sampleUniversity(), typed)) << c.name;
    EXPECT_EQ(run.listing(), std::vector<std::string>{"vemo2.txt"}) << c.name;
  }
}

// Eight copies, four on each PC, each with a teacher of its own, all choose the save at once.
TEST(SharedFolder, CopiesOnTwoPCsKeepEveryTeacher) {
  if (!windowsProgram() || secondPrefix().empty()) GTEST_SKIP() << "needs two Wine prefixes";
  constexpr int kCopies = 8;
  constexpr int kRounds = 10;
  for (int round = 0; round < kRounds; ++round) {
    ProgramRun base;
    const std::string folder = listIn(base, u8"課程清單");
    std::vector<std::unique_ptr<ProgramRun>> copies;
    std::vector<std::string> names;
    const std::string where = "round " + std::to_string(round);
    for (int i = 0; i < kCopies; ++i) {
      copies.push_back(std::make_unique<ProgramRun>(folder));
      if (i % 2 == 1) copies[i]->useWinePrefix(secondPrefix());
      names.push_back("新老師" + std::to_string(i));
      ProgramRun& run = *copies[i];
      run.start();
      // Wine has been seen to end a program it was starting, before the program ran, on a
      // loaded machine: a copy that printed nothing at all is started again, once.
      if (!run.await(kChoicePrompt) && run.finish().empty()) {
        std::cerr << where << ", copy " << i << ": ended at once, with exit status "
                  << run.exitStatus() << ", having printed nothing; started again\n";
        run.start();
      }
      ASSERT_TRUE(run.await(kChoicePrompt)) << where << ", copy " << i << ": " << run.finish()
                                            << "\nexit status " << run.exitStatus();
      run.type(addTeacher(i % 4 < 2 ? "物理學系" : "數學系", names[i]));
      ASSERT_TRUE(run.await(kChoicePrompt)) << where << ", copy " << i << ": " << run.finish()
                                            << "\nexit status " << run.exitStatus();
    }
    for (auto& run : copies) run->type("1\n");  // the barrier: all at once
    for (int i = 0; i < kCopies; ++i) {
      copies[i]->play({pressEnter()});
      const std::string printed = copies[i]->finish();
      EXPECT_EQ(copies[i]->exitStatus(), 0) << where << ", copy " << i << ": " << printed;
    }
    auto school = load(copies[0]->readFile("vemo2.txt"));
    ASSERT_NE(school, nullptr) << where;
    for (const std::string& name : names) {
      EXPECT_NE(school->teacherRegistry.findFirst(name), nullptr) << where << ": " << name;
    }
    EXPECT_EQ(copies[0]->listing(), std::vector<std::string>{"vemo2.txt"}) << where;
    if (HasFailure()) return;  // each failed save costs a wait for a prompt that never comes
  }
}

TEST(SharedFolder, ASecondLinkHoldsTheNewListToo) {
  ProgramRun run;
  run.writeFile("vemo2.txt", sampleUniversity());
  ASSERT_EQ(::link(run.path("vemo2.txt").c_str(), run.path("other.txt").c_str()), 0);
  const std::string typed = addTeacher("物理學系", "新老師");
  EXPECT_EQ(addAndSave(run, typed), kAddedAndSaved);
  EXPECT_EQ(run.readFile("vemo2.txt"), savedAfter(sampleUniversity(), typed));
  EXPECT_EQ(run.readFile("other.txt"), savedAfter(sampleUniversity(), typed));
}

TEST(SharedFolder, TheSaveKeepsTheFilesAttributes) {
  if (!windowsProgram()) GTEST_SKIP() << "Windows' attributes";
  ProgramRun run;
  run.writeFile("vemo2.txt", sampleUniversity());
  windowsCommand(run.folder(), "attrib +h vemo2.txt");
  ASSERT_EQ(attributesOf(run.folder(), "vemo2.txt"), "AH");
  const std::string typed = addTeacher("物理學系", "新老師");
  EXPECT_EQ(addAndSave(run, typed), kAddedAndSaved);
  EXPECT_EQ(run.readFile("vemo2.txt"), savedAfter(sampleUniversity(), typed));
  EXPECT_EQ(attributesOf(run.folder(), "vemo2.txt"), "AH");
}

TEST(SharedFolder, AReadOnlyListIsRefusedAndLeftAsItWas) {
  if (!windowsProgram()) GTEST_SKIP() << "Windows' read-only attribute";
  ProgramRun run;
  run.writeFile("vemo2.txt", sampleUniversity());
  const std::string before = run.readRawFile("vemo2.txt");
  windowsCommand(run.folder(), "attrib +r vemo2.txt");
  const std::string typed = addTeacher("物理學系", "新老師");
  // The dialogue goes on after the failed save, until the input ends.
  EXPECT_EQ(run.run({{kChoicePrompt, typed, nullptr}, choose("1")}),
            kMenu + kAskUnit + kAskTeacher + kMenu + "Cannot open vemo2.txt for writing!!\n" +
                kMenu + kPause);
  EXPECT_EQ(run.readRawFile("vemo2.txt"), before);
  EXPECT_EQ(run.listing(), std::vector<std::string>{"vemo2.txt"});
}

// A save swaps a new file in where it may, on a share too, and the list's own handles share
// its deletion so as not to stop it: alone, and while a reader holds the list as the program
// itself does, the list is a new file after the save. A reader that shares no delete, as most
// programs open a file, does not stop the save either: it is saved in place.
TEST(SharedFolder, ASaveSwapsInANewFileUnlessAReaderSharesNoDelete) {
  if (!windowsProgram()) GTEST_SKIP() << "Windows' sharing";
  const std::string holder =
      std::filesystem::path(programUnderTest()).parent_path() / "hold_open.exe";
  ASSERT_TRUE(std::filesystem::exists(holder)) << holder;
  const struct {
    const char* name;
    std::vector<std::string> reader;  // the holder's words; none: no reader
    bool swapped;
  } cases[] = {{"no reader", {}, true},
               {"a reader that shares all", {"sharing-all"}, true},
               {"a reader that shares no delete", {"no-delete"}, false}};
  for (const auto& c : cases) {
    ProgramRun run;
    run.writeFile("vemo2.txt", sampleUniversity());
    const auto inode = [&run] {
      struct stat info {};
      return ::stat(run.path("vemo2.txt").c_str(), &info) == 0 ? info.st_ino : 0;
    };
    const ino_t before = inode();
    ProgramRun reader(run.folder());
    if (!c.reader.empty()) {
      reader.useProgram(holder);
      reader.useArguments(c.reader);
      reader.start();
      ASSERT_TRUE(reader.await("held\n")) << c.name << ": " << reader.finish();
    }
    const std::string typed = addTeacher("物理學系", "新老師");
    EXPECT_EQ(addAndSave(run, typed), kAddedAndSaved) << c.name;
    if (!c.reader.empty()) reader.finish();
    EXPECT_EQ(inode() != before, c.swapped) << c.name;
    EXPECT_EQ(run.readFile("vemo2.txt"), savedAfter(sampleUniversity(), typed)) << c.name;
    EXPECT_EQ(run.listing(), std::vector<std::string>{"vemo2.txt"}) << c.name;
  }
}

}  // namespace
