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

#include "file_replacer.h"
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

TEST(CrashSave, AKillAtAnyMomentLeavesTheOldFileOrTheNew) {
  const std::string before = largeUniversity();
  auto school = load(before);
  ASSERT_NE(school, nullptr);
  converse(*school, kAddition);
  const std::string after = saved(*school);
  ASSERT_NE(after, before);

  // How long an uninterrupted save takes, from the choice to the closing pause.
  ProgramRun timing;
  std::chrono::steady_clock::time_point start;
  startSaving(timing, before, start);
  ASSERT_TRUE(timing.await(kPausePrompt));
  const auto saveTime = std::chrono::steady_clock::now() - start;
  timing.finish();
  ASSERT_EQ(timing.readFile("vemo2.txt"), after);

  const unsigned seed = std::random_device()();
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> delayMicroseconds(
      0, std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count() * 3 / 2);
  int killsBefore = 0, killsInside = 0, killsAfter = 0;
  constexpr int kKills = 40;
  for (int i = 0; i < kKills; ++i) {
    ProgramRun run;
    std::chrono::steady_clock::time_point chosen;
    startSaving(run, before, chosen);
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
    run.kill();

    const std::string file = run.readFile("vemo2.txt");
    ASSERT_TRUE(file == before || file == after)
        << "kill " << i << ", seed " << seed << ": " << file.size() << " bytes";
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
            << std::chrono::duration_cast<std::chrono::milliseconds>(saveTime).count()
            << " ms; kills before the write " << killsBefore << ", inside it " << killsInside
            << ", after it " << killsAfter << " (seed " << seed << ")\n";
}

TEST(CrashSave, AKillDuringASaveInPlaceLeavesTheOldFileTheNewOrTheBackup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as another user";
  const std::string before = largeUniversity();
  auto school = load(before);
  ASSERT_NE(school, nullptr);
  converse(*school, kAddition);
  const std::string after = saved(*school);

  ProgramRun timing;
  std::chrono::steady_clock::time_point start;
  startSaving(timing, before, start, true);
  ASSERT_TRUE(timing.await(kPausePrompt));
  const auto saveTime = std::chrono::steady_clock::now() - start;
  timing.finish();
  ASSERT_EQ(timing.readFile("vemo2.txt"), after);

  const unsigned seed = std::random_device()();
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> delayMicroseconds(
      0, std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count() * 3 / 2);
  int oldFile = 0, oldFileAndBackup = 0, tornWithBackup = 0, newFile = 0;
  constexpr int kKills = 30;
  for (int i = 0; i < kKills; ++i) {
    ProgramRun run;
    std::chrono::steady_clock::time_point chosen;
    startSaving(run, before, chosen, true);
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
    run.kill();
    const std::string file = run.readFile("vemo2.txt");
    const std::string backup = FileReplacer::backupPathFor(run.path("vemo2.txt"));
    const bool backupKept = std::filesystem::exists(backup);
    if (file == after) {
      ++newFile;
    } else if (file == before) {
      ++(backupKept ? oldFileAndBackup : oldFile);
    } else {
      ++tornWithBackup;
      ASSERT_TRUE(backupKept) << "kill " << i << ", seed " << seed << ": torn, and no backup";
      EXPECT_EQ(run.readFile(backup.substr(run.folder().size() + 1)), before) << "kill " << i;
    }
  }
  ::unsetenv("XDG_STATE_HOME");
  std::cout << "save in place of " << before.size() << " bytes, "
            << std::chrono::duration_cast<std::chrono::milliseconds>(saveTime).count()
            << " ms; kills leaving the old file " << oldFile << ", the old file and its backup "
            << oldFileAndBackup << ", a torn file and its backup " << tornWithBackup
            << ", the new file " << newFile << " (seed " << seed << ")\n";
}

}  // namespace
