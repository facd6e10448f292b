// A list that its keepers may write in a folder that they may not: the save goes in place,
// with a backup of the old bytes in the user's state folder. End to end, as an unprivileged
// user (the tests run as root, so they can set that up; elsewhere they are skipped).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/backup_folder.h"
#include "files/data_folder.h"
#include "history/history_folder.h"
#include "program_run.h"
#include "test_support.h"

namespace {

const std::string kPause = kPausePrompt;
const std::string kAsked = "請輸入系所名稱: 請輸入教師姓名: ";
const char kAddition[] = "8\n空研究所\n新老師\n";

struct stat statOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info;
}

// Each test has a folder that the user nobody may read but not write, holding the data file,
// and a state folder of nobody's own for the backups.
class InPlaceSave : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!run_.runAsNobodyInAReadOnlyFolder()) {
      GTEST_SKIP() << "needs root, to run the program as another user";
    }
    ::setenv("XDG_STATE_HOME", run_.path("state").c_str(), 1);
    backup_ = BackupFolder::pathFor(DataFolder(run_.path("vemo2.txt")).keyPath());
  }
  void TearDown() override { ::unsetenv("XDG_STATE_HOME"); }

  void writeDataFile(const std::string& bytes, mode_t mode) {
    run_.writeFile("vemo2.txt", bytes);
    ASSERT_EQ(::chmod(run_.path("vemo2.txt").c_str(), mode), 0);
  }
  bool backupLeft() const { return std::filesystem::exists(backup_); }

  ProgramRun run_;
  std::string backup_;
};

std::string campusWithTheAddition() {
  auto school = load(kCampus);
  converse(*school, kAddition);
  return saved(*school);
}

TEST_F(InPlaceSave, SavesInAFolderThatTakesNoNewFile) {
  writeDataFile(kCampus, 0666);
  const struct stat before = statOf(run_.path("vemo2.txt"));
  EXPECT_EQ(run_.run({{kChoicePrompt, kAddition, nullptr}, choose("1"), pressEnter()}),
            kMenu + kAsked + kMenu + kPause);
  EXPECT_EQ(run_.readFile("vemo2.txt"), campusWithTheAddition());
  const struct stat after = statOf(run_.path("vemo2.txt"));
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_FALSE(backupLeft());
  EXPECT_EQ(run_.listing(), (std::vector<std::string>{"state", "vemo2.txt"}));
}

TEST_F(InPlaceSave, AShorterListIsCutToItsLength) {
  // What the save normalises makes the list shorter: CR LF line ends, a remark after a number.
  std::string crlf;
  for (const char c : std::string(kCampus))
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string remark = kCampus;
  remark.insert(remark.find('\n', remark.find('\n') + 1),
                " colleges, as counted in the spring term");
  for (const std::string& before : {crlf, remark}) {
    writeDataFile(before, 0666);
    EXPECT_EQ(run_.run({choose("1"), pressEnter()}), kMenu + kPause);
    EXPECT_EQ(run_.readRawFile("vemo2.txt"), kCampus);
    EXPECT_FALSE(backupLeft());
  }
}

TEST_F(InPlaceSave, AFileThatMayNotBeWrittenEitherIsReportedAsBefore) {
  writeDataFile(kCampus, 0644);
  EXPECT_EQ(run_.run({{kChoicePrompt, kAddition, nullptr}, choose("1")}),
            kMenu + kAsked + kMenu + "Cannot open vemo2.txt for writing!!\n" + kMenu + kPause);
  EXPECT_EQ(run_.readFile("vemo2.txt"), kCampus);
  EXPECT_FALSE(backupLeft());
}

TEST_F(InPlaceSave, AWriteThatFailsMidwayPutsTheOldBytesBack) {
  writeDataFile(kCampus, 0666);
  // Room for the old list (and its backup), not for the longer new one.
  run_.limitFileSize(static_cast<long>(std::string(kCampus).size()) + 1);
  // A save whose new list does not fit replaces nothing: no version of the old one is kept.
  EXPECT_EQ(run_.run({{kChoicePrompt, kAddition, nullptr}, choose("1")}),
            kMenu + kAsked + kMenu + "Cannot write vemo2.txt!!\nA copy of the old list is in " +
                backup_ + "\n" + kMenu + kPause);
  EXPECT_EQ(run_.readFile("vemo2.txt"), kCampus);
  EXPECT_EQ(run_.readFile(backup_.substr(run_.folder().size() + 1)), kCampus);

  // The next run says where the copy is, and keeps it until a save succeeds.
  run_.limitFileSize(-1);
  const std::string notice =
      "An earlier save of vemo2.txt did not finish: a copy of the list from before it is in " +
      backup_ + "\n";
  EXPECT_EQ(run_.run({}), notice + kMenu + kPause);
  EXPECT_TRUE(backupLeft());
  EXPECT_EQ(run_.run({choose("1"), pressEnter()}), notice + kMenu + kPause);
  EXPECT_FALSE(backupLeft());
}

// A backup that cannot be written whole (the old list does not fit the limit) is no backup:
// the save writes nothing over the list and says so, and leaves no cut-short copy that every
// later start would point at as an unfinished save's.
TEST_F(InPlaceSave, ABackupCutShortIsRemovedAndTheListLeftAsItWas) {
  writeDataFile(kCampus, 0666);
  run_.limitFileSize(static_cast<long>(std::string(kCampus).size()) / 2);
  EXPECT_EQ(run_.run({{kChoicePrompt, kAddition, nullptr}, choose("1")}),
            kMenu + kAsked + kMenu + "Cannot open vemo2.txt for writing!!\n" + kMenu + kPause);
  run_.limitFileSize(-1);
  EXPECT_EQ(run_.readFile("vemo2.txt"), kCampus);
  EXPECT_FALSE(backupLeft());
  EXPECT_EQ(run_.run({}), kMenu + kPause);  // no word of an unfinished save
}

TEST_F(InPlaceSave, TheNoticeComesBeforeAMalformedFilesReport) {
  writeDataFile("torn\n", 0666);
  std::filesystem::create_directories(std::filesystem::path(backup_).parent_path());
  run_.writeFile(backup_.substr(run_.folder().size() + 1), kCampus);
  EXPECT_EQ(run_.run({pressEnter()}),
            "An earlier save of vemo2.txt did not finish: a copy of the list from before it is "
            "in " +
                backup_ +
                "\nCannot read vemo2.txt: line 2: expected the number of colleges, found the end "
                "of the file\n" +
                kPause);
  EXPECT_TRUE(backupLeft());
}

}  // namespace
