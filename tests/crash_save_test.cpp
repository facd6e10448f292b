// Killing the program at a random moment of a save never leaves a broken data file: it holds
// either all of the old list or all of the new one. The next copy then saves at once (the
// killed one holds no lock) and clears away what the killed save left.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "files/backup_folder.h"
#include "files/data_folder.h"
#include "program_run.h"
#include "test_support.h"

namespace {

// A university of about 100,000 courses (4 MB).
std::string largeUniversity() {
  std::string file = "大學\n10\n";
  for (int c = 0; c < 10; ++c) {
    file += "學院" + std::to_string(c) + "\n10\n";
    for (int u = 0; u < 10; ++u) {
      const std::string unit = std::to_string(c) + "-" + std::to_string(u);
      file += "學系" + unit + "\n20\n";
      for (int t = 0; t < 20; ++t) file += "教師" + unit + "-" + std::to_string(t) + "\n";
      file += "1000\n";
      for (int k = 0; k < 1000; ++k) {
        file += "課程名稱第" + std::to_string(k) + "號\nCS" + std::to_string(1000 + k) + "\n" +
                std::to_string(90 + k % 26) + "\n" + std::to_string(1 + k % 2) + "\n教師" + unit +
                "-" + std::to_string(k % 20) + "\n";
      }
    }
    file += "0\n";
  }
  return file;
}

const char kAddition[] = "8\n學系0-0\n新老師\n";

// Starts the program on `file` and adds a teacher, so that a save changes the file; then
// chooses the save, at `chosen`. `inPlace`: as a user who may write the file but not its
// folder.
void startSaving(ProgramRun& run, const std::string& file,
                 std::chrono::steady_clock::time_point& chosen, bool inPlace = false) {
  run.writeFile("vemo2.txt", file);
  if (inPlace) {
    ASSERT_TRUE(run.runAsNobodyInAReadOnlyFolder());
    ASSERT_EQ(::chmod(run.path("vemo2.txt").c_str(), 0666), 0);
    ::setenv("XDG_STATE_HOME", run.path("state").c_str(), 1);
  }
  run.start();
  ASSERT_TRUE(run.await(kChoicePrompt));
  run.type(kAddition);
  ASSERT_TRUE(run.await(kChoicePrompt));
  chosen = std::chrono::steady_clock::now();
  run.type("1\n");
}

// The list before a save, the list the save writes, and how long that save takes without a
// kill, from the choice to the closing pause; `inPlace` as for startSaving.
struct Save {
  std::string before;
  std::string after;
  std::chrono::microseconds time{0};
};

void measureSave(bool inPlace, Save& save) {
  save.before = largeUniversity();
  auto school = load(save.before);
  ASSERT_NE(school, nullptr);
  converse(*school, kAddition);
  save.after = saved(*school);
  ASSERT_NE(save.after, save.before);
  ProgramRun timing;
  std::chrono::steady_clock::time_point start;
  startSaving(timing, save.before, start, inPlace);
  ASSERT_TRUE(timing.await(kPausePrompt));
  save.time = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  timing.finish();
  ASSERT_EQ(timing.readFile("vemo2.txt"), save.after);
}

// Random moments within one and a half times a save, from a seed that a failure reports.
class RandomMoments {
 public:
  explicit RandomMoments(std::chrono::microseconds save)
      : seed_(std::random_device()()), random_(seed_), delay_(0, save.count() * 3 / 2) {}
  void sleep() { std::this_thread::sleep_for(std::chrono::microseconds(delay_(random_))); }
  unsigned seed() const { return seed_; }

 private:
  unsigned seed_;
  std::mt19937 random_;
  std::uniform_int_distribution<long> delay_;
};

TEST(CrashSave, AKillAtAnyMomentLeavesTheOldFileOrTheNew) {
  Save save;
  ASSERT_NO_FATAL_FAILURE(measureSave(false, save));
  const std::string& before = save.before;
  const std::string& after = save.after;
  RandomMoments moments(save.time);
  int killsBefore = 0, killsInside = 0, killsAfter = 0;
  constexpr int kKills = 40;
  for (int i = 0; i < kKills; ++i) {
    ProgramRun run;
    std::chrono::steady_clock::time_point chosen;
    startSaving(run, before, chosen);
    moments.sleep();
    run.kill();

    const std::string file = run.readFile("vemo2.txt");
    ASSERT_TRUE(file == before || file == after)
        << "kill " << i << ", seed " << moments.seed() << ": " << file.size() << " bytes";
    // A kill between creating the new file and renaming it leaves that file behind.
    const bool newFileLeft = run.listing().size() > 1;
    ProgramRun next(run.folder());
    next.run({choose("8"),
              {"請輸入系所名稱: ", "學系0-1\n", nullptr},
              {"請輸入教師姓名: ", "下一位\n", nullptr},
              choose("1"),
              pressEnter()});
    EXPECT_NE(load(next.readFile("vemo2.txt")), nullptr) << "kill " << i;
    EXPECT_EQ(next.listing(), std::vector<std::string>{"vemo2.txt"}) << "kill " << i;
    if (file == after) {
      ++killsAfter;
    } else if (newFileLeft) {
      ++killsInside;
    } else {
      ++killsBefore;
    }
  }
  std::cout << "save of " << before.size() << " bytes, "
            << std::chrono::duration_cast<std::chrono::milliseconds>(save.time).count()
            << " ms; kills before the write " << killsBefore << ", inside it " << killsInside
            << ", after it " << killsAfter << " (seed " << moments.seed() << ")\n";
}

TEST(CrashSave, AKillDuringASaveInPlaceLeavesTheOldFileTheNewOrTheBackup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as another user";
  Save save;
  ASSERT_NO_FATAL_FAILURE(measureSave(true, save));
  const std::string& before = save.before;
  const std::string& after = save.after;
  RandomMoments moments(save.time);
  int oldFile = 0, oldFileAndBackup = 0, tornWithBackup = 0, newFile = 0;
  constexpr int kKills = 30;
  for (int i = 0; i < kKills; ++i) {
    ProgramRun run;
    std::chrono::steady_clock::time_point chosen;
    startSaving(run, before, chosen, true);
    moments.sleep();
    run.kill();
    const std::string file = run.readFile("vemo2.txt");
    const std::string backup = BackupFolder::pathFor(DataFolder(run.path("vemo2.txt")).keyPath());
    const bool backupKept = std::filesystem::exists(backup);
    if (file == after) {
      ++newFile;
    } else if (file == before) {
      ++(backupKept ? oldFileAndBackup : oldFile);
    } else {
      ++tornWithBackup;
      ASSERT_TRUE(backupKept) << "kill " << i << ", seed " << moments.seed()
                              << ": torn, and no backup";
      EXPECT_EQ(run.readFile(backup.substr(run.folder().size() + 1)), before) << "kill " << i;
    }
  }
  ::unsetenv("XDG_STATE_HOME");
  std::cout << "save in place of " << before.size() << " bytes, "
            << std::chrono::duration_cast<std::chrono::milliseconds>(save.time).count()
            << " ms; kills leaving the old file " << oldFile << ", the old file and its backup "
            << oldFileAndBackup << ", a torn file and its backup " << tornWithBackup
            << ", the new file " << newFile << " (seed " << moments.seed() << ")\n";
}

}  // namespace
