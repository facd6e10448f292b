// Two or more copies of the program on one data file, end to end: a save never loses what
// another copy saved since this one read the file, nor what a person changed there.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "list/course.h"
#include "list/teacher.h"
#include "program_run.h"
#include "test_support.h"

namespace {

const std::string kPause = kPausePrompt;
const std::string kAskUnit = "請輸入系所名稱: ";
const std::string kAskTeacher = "請輸入教師姓名: ";
const std::string kChanged =
    "vemo2.txt had changed since it was read; this run's additions were added to it.\n";

std::string addTeacher(const std::string& unit, const std::string& name) {
  return "8\n" + unit + "\n" + name + "\n";
}

std::string addCourse(const std::string& unit, const std::string& name, const std::string& code,
                      const std::string& teacher) {
  return "7\n" + unit + "\n" + name + "\n" + code + "\n" + teacher + "\n113\n2\n";
}

// Starts `run` and types each of `rounds`, one round of the menu each, once the menu is there;
// true once the menu is there after the last.
bool startAndType(ProgramRun& run, const std::vector<std::string>& rounds) {
  run.start();
  if (!run.await(kChoicePrompt)) {
    // Wine, with several programs running, now and then fails to start one: it ends before the
    // program prints a byte. The program itself always prints before it ends, so that start,
    // and only that one, is tried once more.
    if (!windowsProgram() || !run.rawPrinted().empty()) return false;
    run.finish();
    if (!run.rawPrinted().empty()) return false;
    run.start();
    if (!run.await(kChoicePrompt)) return false;
  }
  for (const std::string& typed : rounds) {
    run.type(typed);
    if (!run.await(kChoicePrompt)) return false;
  }
  return true;
}

// Chooses the save and answers the pause; all that `run` printed.
std::string saveAndEnd(ProgramRun& run) {
  run.play({choose("1"), pressEnter()});
  return run.finish();
}

TEST(TwoCopies, EachKeepsWhatTheOtherSaved) {
  const std::string typedA = addTeacher("物理學系", "甲老師");
  const std::string typedB = addTeacher("數學系", "乙老師");
  ProgramRun a;
  a.writeFile("vemo2.txt", sampleUniversity());
  ProgramRun b(a.folder());
  ASSERT_TRUE(startAndType(a, {}));
  ASSERT_TRUE(startAndType(b, {}));
  a.type(typedA);
  EXPECT_EQ(saveAndEnd(a), kMenu + kAskUnit + kAskTeacher + kMenu + kPause);
  b.type(typedB);
  EXPECT_EQ(saveAndEnd(b), kMenu + kAskUnit + kAskTeacher + kMenu + kChanged + kPause);
  EXPECT_EQ(a.readFile("vemo2.txt"), savedAfter(savedAfter(sampleUniversity(), typedA), typedB));
  EXPECT_EQ(a.listing(), std::vector<std::string>{"vemo2.txt"});
}

// The second copy's additions are made again on what the first saved, in the order they were
// made, and only those that were made: nothing but the one line says so.
TEST(TwoCopies, TheSecondRedoesExactlyItsAdditionsInOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> typedB;
  };
  const std::vector<Case> cases = {
      {"a new teacher, then a course of theirs",
       {addTeacher("數學系", "新老師"), addCourse("數學系", "新課", "NEW1", "新老師")}},
      {"one refused, one made",
       {addTeacher("沒有這個系", "乙老師"), addTeacher("數學系", "丙老師")}},
  };
  const std::string typedA = addTeacher("物理學系", "甲老師");
  for (const Case& c : cases) {
    ProgramRun a;
    a.writeFile("vemo2.txt", sampleUniversity());
    ProgramRun b(a.folder());
    ASSERT_TRUE(startAndType(a, {}));
    ASSERT_TRUE(startAndType(b, c.typedB)) << c.name;
    a.type(typedA);
    saveAndEnd(a);
    const std::string printed = saveAndEnd(b);
    const std::string end = kMenu + kChanged + kPause;
    ASSERT_GE(printed.size(), end.size()) << c.name;
    EXPECT_EQ(printed.substr(printed.size() - end.size()), end) << c.name;
    std::string typedB;
    for (const std::string& typed : c.typedB) typedB += typed;
    EXPECT_EQ(a.readFile("vemo2.txt"), savedAfter(savedAfter(sampleUniversity(), typedA), typedB))
        << c.name;
  }
}

TEST(TwoCopies, ANameTakenMeanwhileIsReportedAndItsCourseGoesToTheFirst) {
  const std::vector<std::string> typedA = {addTeacher("物理學系", "新老師"),
                                           addCourse("物理學系", "新課甲", "NEW1", "新老師")};
  const std::vector<std::string> typedB = {addTeacher("數學系", "新老師"),
                                           addCourse("數學系", "新課乙", "NEW2", "新老師")};
  ProgramRun a;
  a.writeFile("vemo2.txt", sampleUniversity());
  ProgramRun b(a.folder());
  ASSERT_TRUE(startAndType(a, typedA));
  ASSERT_TRUE(startAndType(b, typedB));
  saveAndEnd(a);
  const std::string printed = saveAndEnd(b);
  const std::string notCarried =
      "Not added: teacher 新老師 to 數學系: the list has a teacher of that name by now.\n";
  EXPECT_EQ(printed.substr(printed.size() - (kChanged + notCarried + kPause).size()),
            kChanged + notCarried + kPause);
  const std::string file = a.readFile("vemo2.txt");
  EXPECT_EQ(file, savedAfter(savedAfter(sampleUniversity(), typedA[0] + typedA[1]),
                             typedB[0] + typedB[1]));
  // Both new courses are linked to the one teacher of the name, in the first copy's unit.
  auto school = load(file);
  ASSERT_NE(school, nullptr);
  const Teacher* teacher = school->teacherRegistry.findFirst("新老師");
  ASSERT_NE(teacher, nullptr);
  ASSERT_EQ(teacher->courses.size(), 2u);
  EXPECT_EQ(teacher->courses[1]->name, "新課乙");
}

// One name rewritten in place with one of the same length, and the clock set back: near the
// start of the file, and in its last line.
TEST(TwoCopies, AnEditThatKeepsTheSizeAndTheTimeIsSeen) {
  struct Edit {
    const char* from;
    const char* to;
    bool last;  // the last occurrence, else the first
  };
  for (const Edit& edit : {Edit{"王大明", "王小明", false}, Edit{"郭怡君", "郭怡明", true}}) {
    ProgramRun run;
    const std::string original = sampleUniversity();
    run.writeFile("vemo2.txt", original);
    const std::string typed = addTeacher("物理學系", "新老師");
    ASSERT_TRUE(startAndType(run, {typed}));
    std::string edited = original;
    const size_t at = edit.last ? edited.rfind(edit.from) : edited.find(edit.from);
    edited.replace(at, std::string(edit.to).size(), edit.to);
    ASSERT_EQ(edited.size(), original.size());
    const auto stamp = std::filesystem::last_write_time(run.path("vemo2.txt"));
    run.writeFile("vemo2.txt", edited);
    std::filesystem::last_write_time(run.path("vemo2.txt"), stamp);
    EXPECT_EQ(saveAndEnd(run), kMenu + kAskUnit + kAskTeacher + kMenu + kChanged + kPause)
        << edit.to;
    EXPECT_EQ(run.readFile("vemo2.txt"), savedAfter(edited, typed)) << edit.to;
  }
}

TEST(TwoCopies, AMalformedFileIsLeftAloneUntilItIsMended) {
  ProgramRun run;
  run.writeFile("vemo2.txt", kCampus);
  const std::vector<std::string> typed = {addTeacher("空研究所", "新老師"),
                                          addTeacher("物理學系", "又一位")};
  ASSERT_TRUE(startAndType(run, typed));
  const std::string broken = "壞掉的大學\nmany\n";
  run.writeFile("vemo2.txt", broken);
  // The mended file has no 空研究所.
  const std::string mended = sampleUniversity();
  run.play({choose("1"),
            {kChoicePrompt, "1\n",
             [&] {
               EXPECT_EQ(run.readFile("vemo2.txt"), broken);
               run.writeFile("vemo2.txt", mended);
             }},
            pressEnter()});
  const std::string menus = kMenu + kAskUnit + kAskTeacher + kMenu + kAskUnit + kAskTeacher + kMenu;
  EXPECT_EQ(run.finish(),
            menus + "Cannot read vemo2.txt: line 2: expected the number of colleges\n" + kMenu +
                kChanged +
                "Not added: teacher 新老師 to 空研究所: the list has no such department or "
                "institute now.\n" +
                kPause);
  EXPECT_EQ(run.readFile("vemo2.txt"), savedAfter(mended, typed[0] + typed[1]));
  EXPECT_EQ(run.listing(), std::vector<std::string>{"vemo2.txt"});
}

TEST(TwoCopies, ADeletedFileIsWrittenAnew) {
  ProgramRun run;
  run.writeFile("vemo2.txt", kCampus);
  const std::string typed = addCourse("空研究所", "新課", "NEW1", "林美玲");
  ASSERT_TRUE(startAndType(run, {typed}));
  std::filesystem::remove(run.path("vemo2.txt"));
  const std::string printed = saveAndEnd(run);
  EXPECT_EQ(printed.substr(printed.size() - (kMenu + kPause).size()), kMenu + kPause);
  EXPECT_EQ(run.readFile("vemo2.txt"), savedAfter(kCampus, typed));
}

// The list is removed while eight copies run, and all eight save nearly at once, a millisecond
// or so apart, so that some start after the first has made the list anew: they take turns all
// the same, whatever each found at the name, so each after the first finds the list the one
// before made, and adds to it. Twenty rounds, each a test of its own, with the copies' starts
// spread over 0 to 3 ms apart.
class CopiesMakingARemovedListAnew : public testing::TestWithParam<int> {};

TEST_P(CopiesMakingARemovedListAnew, TakeTurns) {
  if (windowsProgram()) GTEST_SKIP() << "Windows has no lock on a folder";
  constexpr int kCopies = 8;
  const int round = GetParam();
  ProgramRun first;
  first.writeFile("vemo2.txt", sampleUniversity());
  std::vector<std::unique_ptr<ProgramRun>> others;
  for (int i = 1; i < kCopies; ++i) others.push_back(std::make_unique<ProgramRun>(first.folder()));
  const auto copy = [&](int i) -> ProgramRun& { return i == 0 ? first : *others[i - 1]; };
  for (int i = 0; i < kCopies; ++i) {
    ASSERT_TRUE(startAndType(copy(i), {addTeacher("數學系", "新老師" + std::to_string(i))}));
  }
  std::filesystem::remove(first.path("vemo2.txt"));
  for (int i = 0; i < kCopies; ++i) {
    copy(i).type("1\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(round % 4));
  }
  for (int i = 0; i < kCopies; ++i) {
    copy(i).play({pressEnter()});
    copy(i).finish();
  }
  auto school = load(first.readFile("vemo2.txt"));
  ASSERT_NE(school, nullptr);
  for (int i = 0; i < kCopies; ++i) {
    EXPECT_NE(school->teacherRegistry.findFirst("新老師" + std::to_string(i)), nullptr)
        << "copy " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(EachRound, CopiesMakingARemovedListAnew, testing::Range(0, 20));

// Eight copies, each with a teacher of its own, all choose the save at once: in an ordinary
// folder, as a keeper in a folder that the keepers may enter and write but not list, and in a
// folder so deep that the list's path is 260 characters (Windows saves it in place).
TEST(TwoCopies, EightCopiesSavingTogetherKeepEveryTeacher) {
  constexpr int kCopies = 8;
  constexpr int kKeeper = 61001;
  enum class Place { kFolder, kUnlisted, kNearThePathLimit };
  const bool asKeeper = ::geteuid() == 0 && !windowsProgram();
  for (const Place place : {Place::kFolder, Place::kUnlisted, Place::kNearThePathLimit}) {
    const bool unlisted = place == Place::kUnlisted;
    if (unlisted && !asKeeper) continue;  // needs root, to run the copies as a keeper
    // Memcheck slows every copy down tenfold; a few rounds show it clean.
    const int rounds = underValgrind() || place == Place::kNearThePathLimit ? 2 : 20;
    for (int round = 0; round < rounds; ++round) {
      ProgramRun base;
      const std::string deep = base.folder() + "/" + folderForPathLength(base, 260);
      if (place == Place::kNearThePathLimit) std::filesystem::create_directories(deep);
      ProgramRun first(place == Place::kNearThePathLimit ? deep : base.folder());
      first.writeFile("vemo2.txt", sampleUniversity());
      if (unlisted) {
        ASSERT_EQ(::chown(first.path("vemo2.txt").c_str(), kKeeper, kKeeper), 0);
        ASSERT_EQ(::chmod(first.folder().c_str(), 0733), 0);
      }
      std::vector<std::unique_ptr<ProgramRun>> copies;
      std::vector<std::string> names;
      for (int i = 0; i < kCopies; ++i) {
        copies.push_back(i == 0 ? nullptr : std::make_unique<ProgramRun>(first.folder()));
        names.push_back("新老師" + std::to_string(i));
      }
      const auto copy = [&](int i) -> ProgramRun& { return i == 0 ? first : *copies[i]; };
      const std::string where = std::string(unlisted                            ? "unlisted folder"
                                            : place == Place::kNearThePathLimit ? "deep folder"
                                                                                : "folder") +
                                ", round " + std::to_string(round);
      for (int i = 0; i < kCopies; ++i) {
        ProgramRun& run = copy(i);
        if (unlisted) {
          ASSERT_TRUE(run.runAs(kKeeper, kKeeper));
        }
        ASSERT_TRUE(startAndType(run, {addTeacher(i % 2 ? "物理學系" : "數學系", names[i])}))
            << where << ", copy " << i << " printed:\n"
            << run.finish() << "\nexit status " << run.exitStatus();
      }
      for (int i = 0; i < kCopies; ++i) copy(i).type("1\n");  // the barrier: all at once
      for (int i = 0; i < kCopies; ++i) {
        copy(i).play({pressEnter()});
        copy(i).finish();
        EXPECT_EQ(copy(i).exitStatus(), 0) << where << ", copy " << i;
      }
      auto school = load(first.readFile("vemo2.txt"));
      ASSERT_NE(school, nullptr) << where;
      for (const std::string& name : names) {
        EXPECT_NE(school->teacherRegistry.findFirst(name), nullptr) << where << name;
      }
      EXPECT_EQ(first.listing(), std::vector<std::string>{"vemo2.txt"}) << where;
      if (HasFailure()) return;  // each failed save costs a wait for a prompt that never comes
    }
  }
}

}  // namespace
