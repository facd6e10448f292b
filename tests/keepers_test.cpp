// A shared folder has other users: fellow keepers of the list in one group, and others who
// may only read. Nothing they do to the folder's names, nor any folder they make first, turns a
// keeper's save against the keeper. End to end, the program run as a keeper by root (the tests
// are skipped elsewhere); the users are numbers that need no account.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/backup_folder.h"
#include "files/data_folder.h"
#include "program_run.h"
#include "test_support.h"

namespace {

constexpr int kKeeper = 61001;   // runs the program; a member of the keepers' group
constexpr int kOther = 61002;    // another keeper, or anybody
constexpr int kKeepers = 61000;  // the keepers' group

const std::string kPause = kPausePrompt;
const std::string kAsked = "請輸入系所名稱: 請輸入教師姓名: ";
const char kAddition[] = "8\n空研究所\n新老師\n";
const std::string kCannotOpen = "Cannot open vemo2.txt for writing!!\n";

struct stat statOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

void own(const std::string& path, int owner, int group, mode_t mode) {
  ASSERT_EQ(::lchown(path.c_str(), owner, group), 0) << path;
  if (!std::filesystem::is_symlink(path)) {
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
  }
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test has the list's folder (of root and the keepers' group), a place of its own outside
// it for the keeper's private files, and the keeper's state folder for the backups.
class Keepers : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as other users";
    outside_ = "/tmp/courses-outside-XXXXXX";
    ASSERT_NE(::mkdtemp(outside_.data()), nullptr);
    ASSERT_EQ(::chmod(outside_.c_str(), 0755), 0);
    state_ = outside_ + "/state";
    std::filesystem::create_directory(state_);
    own(state_, kKeeper, kKeeper, 0700);
    ::setenv("XDG_STATE_HOME", state_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("XDG_STATE_HOME");
    std::error_code ignored;
    if (!outside_.empty()) std::filesystem::remove_all(outside_, ignored);
  }

  // The list's folder gets `mode`, and `run` runs as the keeper.
  void prepare(ProgramRun& run, mode_t mode) {
    own(run.folder(), 0, kKeepers, mode);
    ASSERT_TRUE(run.runAs(kKeeper, kKeeper, {kKeepers}));
  }
  void writeList(ProgramRun& run, const std::string& bytes, int owner, int group, mode_t mode) {
    run.writeFile("vemo2.txt", bytes);
    own(run.path("vemo2.txt"), owner, group, mode);
  }
  // A file of the keeper's own outside the shared folder, which nothing may write.
  std::string secret() {
    const std::string path = outside_ + "/profile";
    std::ofstream(path) << "the keeper's own\n";
    own(path, kKeeper, kKeeper, 0600);
    return path;
  }
  // Adds a teacher and saves; all that was printed.
  static std::string addAndSave(ProgramRun& run) {
    return run.run({{kChoicePrompt, kAddition, nullptr}, choose("1")});
  }

  ProgramRun run_;
  std::string outside_;
  std::string state_;
};

TEST_F(Keepers, TheFilesOwnerGroupModeAndLinksAreKept) {
  struct Case {
    const char* name;
    int owner, group;
    mode_t mode, folderMode;
    bool secondLink;
    bool saved;     // else refused as a file the keeper may not write
    bool sameFile;  // saved in place, not by a rename
  };
  const Case cases[] = {
      {"another owner's list that the keeper may only read", kOther, kKeepers, 0644, 0775, false,
       false, true},
      {"the keeper's own list that the keeper may only read", kKeeper, kKeeper, 0444, 0775, false,
       false, true},
      {"another owner's list of the keepers' group", kOther, kKeepers, 0660, 0775, false, true,
       true},
      {"the keeper's list with a second link", kKeeper, kKeeper, 0644, 0775, true, true, true},
      {"another owner's list in a sticky folder", kOther, kOther, 0666, 01777, false, true, true},
      {"the keeper's list of the keepers' group", kKeeper, kKeepers, 0664, 0775, false, true,
       false},
  };
  for (const Case& c : cases) {
    ProgramRun run;
    prepare(run, c.folderMode);
    writeList(run, kCampus, c.owner, c.group, c.mode);
    if (c.secondLink) {
      ASSERT_EQ(::link(run.path("vemo2.txt").c_str(), run.path("link").c_str()), 0);
    }
    const struct stat before = statOf(run.path("vemo2.txt"));
    const std::string printed = addAndSave(run);
    const std::string after = c.saved ? savedAfter(kCampus, kAddition) : kCampus;
    EXPECT_EQ(printed, kMenu + kAsked + kMenu + (c.saved ? "" : kCannotOpen + kMenu) + kPause)
        << c.name;
    EXPECT_EQ(run.readRawFile("vemo2.txt"), after) << c.name;
    const struct stat now = statOf(run.path("vemo2.txt"));
    EXPECT_EQ(now.st_uid, before.st_uid) << c.name;
    EXPECT_EQ(now.st_gid, before.st_gid) << c.name;
    EXPECT_EQ(now.st_mode, before.st_mode) << c.name;
    EXPECT_EQ(now.st_nlink, before.st_nlink) << c.name;
    EXPECT_EQ(now.st_ino == before.st_ino, c.sameFile) << c.name;
    if (c.secondLink) {
      EXPECT_EQ(run.readRawFile("link"), after) << c.name;
    }
    // The state folder holds the history of earlier versions, and no backup.
    std::error_code none;
    for (const auto& entry : std::filesystem::directory_iterator(state_ + "/courses", none)) {
      EXPECT_EQ(entry.path().filename(), "history") << c.name << ": a backup is left";
    }
  }
}

TEST_F(Keepers, ALinkPutAtTheNameIsNeverFollowed) {
  // Another keeper puts a link to the keeper's own file at the list's name while the keeper
  // runs: before the save, or during it, right after the save has looked at the list.
  const std::string profile = secret();
  prepare(run_, 0775);
  writeList(run_, kCampus, kKeeper, kKeeper, 0644);
  const auto linkIn = [&] {
    const std::string swap = run_.path(".swap");
    ASSERT_EQ(::symlink(profile.c_str(), swap.c_str()), 0);
    ASSERT_EQ(::rename(swap.c_str(), run_.path("vemo2.txt").c_str()), 0);
  };
  EXPECT_EQ(run_.run({{kChoicePrompt, kAddition, nullptr}, {kChoicePrompt, "1\n", linkIn}}),
            kMenu + kAsked + kMenu + kCannotOpen + kMenu + kPause);
  EXPECT_EQ(readAll(profile), "the keeper's own\n");
  EXPECT_TRUE(std::filesystem::is_symlink(run_.path("vemo2.txt")));

  // A list large enough that its save takes a while, and a watch on its reads.
  std::string large = "大學\n1\n學院\n1\n學系\n1\n教師\n20000\n";
  for (int k = 0; k < 20000; ++k) large += "課程" + std::to_string(k) + "\nC\n93\n1\n教師\n";
  large += "0\n";
  int landed = 0;
  constexpr int kRounds = 10;
  for (int round = 0; round < kRounds; ++round) {
    ProgramRun run;
    prepare(run, 0775);
    writeList(run, large, kKeeper, kKeeper, 0644);
    run.start();
    ASSERT_TRUE(run.await(kChoicePrompt));
    run.type("8\n學系\n新老師\n");
    ASSERT_TRUE(run.await(kChoicePrompt));
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(::inotify_add_watch(watch, run.path("vemo2.txt").c_str(), IN_CLOSE_NOWRITE), 0);
    run.type("1\n");
    pollfd ready{watch, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 10000), 1) << "the save never read the list";
    const std::string swap = run.path(".swap");
    ASSERT_EQ(::symlink(profile.c_str(), swap.c_str()), 0);
    ASSERT_EQ(::rename(swap.c_str(), run.path("vemo2.txt").c_str()), 0);
    ::close(watch);
    const std::string printed = run.finish();
    if (printed.find(
            "Cannot save vemo2.txt: another file was put in its place during the save!!\n") !=
        std::string::npos) {
      ++landed;
    }
    EXPECT_EQ(readAll(profile), "the keeper's own\n") << "round " << round;
  }
  std::cout << "the link landed inside the save in " << landed << " of " << kRounds << " rounds\n";
  EXPECT_GT(landed, 0);
}

TEST_F(Keepers, ABackupFolderThatIsNotTheKeepersOwnIsNeverUsed) {
  // Without a state folder the backup goes among the temporary files, where anybody may make
  // the folder first.
  ::unsetenv("XDG_STATE_HOME");
  const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  ::unsetenv("HOME");
  const std::string temporary = outside_ + "/tmp";
  std::filesystem::create_directory(temporary);
  own(temporary, 0, 0, 01777);
  ::setenv("TMPDIR", temporary.c_str(), 1);
  const std::string place = temporary + "/courses-" + std::to_string(kKeeper);
  const std::string others = outside_ + "/others";
  std::filesystem::create_directory(others);
  own(others, kOther, kOther, 0777);
  struct Case {
    const char* name;
    std::function<void()> makeFirst;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"another user's folder, open to all",
       [&] {
         std::filesystem::create_directory(place);
         own(place, kOther, kOther, 0777);
       },
       "belongs to another user"},
      {"a link to another user's folder",
       [&] { std::filesystem::create_directory_symlink(others, place); }, "is a symbolic link"},
      {"another user's file",
       [&] {
         std::ofstream(place) << "x";
         own(place, kOther, kOther, 0644);
       },
       "is not a folder"},
      {"the keeper's own folder, open to others",
       [&] {
         std::filesystem::create_directory(place);
         own(place, kKeeper, kKeeper, 0777);
       },
       "may be written by other users"},
      // Its group's members could read the copy, or swap it before it is written back.
      {"the keeper's own folder, open to its group",
       [&] {
         std::filesystem::create_directory(place);
         own(place, kKeeper, kKeepers, 0770);
       },
       "may be written by other users"},
      {"the keeper's own folder, writable by its group alone",
       [&] {
         std::filesystem::create_directory(place);
         own(place, kKeeper, kKeepers, 0720);
       },
       "may be written by other users"},
  };
  for (const Case& c : cases) {
    ProgramRun run;
    prepare(run, 0755);  // the keeper may not write the folder: the save goes in place
    writeList(run, kCampus, 0, 0, 0666);
    c.makeFirst();
    // The save replaces nothing, so no version is kept either.
    EXPECT_EQ(addAndSave(run).substr((kMenu + kAsked + kMenu).size()),
              "Cannot save vemo2.txt in place: no private folder for its backup: " + place + " " +
                  c.why + "!!\n" + kMenu + kPause)
        << c.name;
    EXPECT_EQ(run.readRawFile("vemo2.txt"), kCampus) << c.name;
    EXPECT_TRUE(std::filesystem::is_empty(others)) << c.name;
    std::filesystem::remove_all(place);
  }

  // A folder that the program makes itself is the keeper's alone, whatever the umask.
  ProgramRun run;
  prepare(run, 0755);
  writeList(run, kCampus, 0, 0, 0666);
  run.useUmask(0);
  EXPECT_EQ(addAndSave(run), kMenu + kAsked + kMenu + kPause);
  EXPECT_EQ(run.readRawFile("vemo2.txt"), savedAfter(kCampus, kAddition));
  const struct stat made = statOf(place);
  EXPECT_EQ(made.st_mode & 07777, 0700u);
  EXPECT_EQ(made.st_uid, static_cast<uid_t>(kKeeper));
  ::unsetenv("TMPDIR");
  if (!home.empty()) ::setenv("HOME", home.c_str(), 1);
}

TEST_F(Keepers, NothingAtTheBackupsNameHoldsTheSave) {
  ProgramRun run;
  prepare(run, 0755);
  writeList(run, kCampus, 0, 0, 0666);
  std::filesystem::create_directory(state_ + "/courses");
  own(state_ + "/courses", kKeeper, kKeeper, 0700);
  const std::string backup = BackupFolder::pathFor(DataFolder(run.path("vemo2.txt")).keyPath());
  ASSERT_EQ(::mkfifo(backup.c_str(), 0600), 0) << backup;
  own(backup, kKeeper, kKeeper, 0600);
  // Whatever stands there passes for an earlier backup, and is only ever removed.
  EXPECT_EQ(
      addAndSave(run),
      "An earlier save of vemo2.txt did not finish: a copy of the list from before it is in " +
          backup + "\n" + kMenu + kAsked + kMenu + kPause);
  EXPECT_EQ(run.readRawFile("vemo2.txt"), savedAfter(kCampus, kAddition));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(backup)));
}

TEST_F(Keepers, TheCleanUpTakesOnlyTheKeepersOwnLeftovers) {
  const std::string profile = secret();
  prepare(run_, 0775);
  writeList(run_, kCampus, kKeeper, kKeeper, 0644);
  const std::string prefix = ".vemo2.txt.courses-save-";
  run_.writeFile(prefix + "Other1", "another keeper's\n");
  own(run_.path(prefix + "Other1"), kOther, kKeepers, 0600);
  ASSERT_EQ(::symlink(profile.c_str(), run_.path(prefix + "Link01").c_str()), 0);
  own(run_.path(prefix + "Link01"), kKeeper, kKeeper, 0);
  run_.writeFile(prefix + "Mine01", "left by a killed save\n");
  own(run_.path(prefix + "Mine01"), kKeeper, kKeeper, 0600);
  // The keeper's own files that only begin like a save's: no save made them.
  for (const std::string& name : {prefix + "notes.txt", prefix + "Mine0", prefix + "Mine01~"}) {
    run_.writeFile(name, "a person's\n");
    own(run_.path(name), kKeeper, kKeeper, 0600);
  }
  EXPECT_EQ(addAndSave(run_), kMenu + kAsked + kMenu + kPause);
  EXPECT_EQ(run_.listing(),
            (std::vector<std::string>{prefix + "Link01", prefix + "Mine0", prefix + "Mine01~",
                                      prefix + "Other1", prefix + "notes.txt", "vemo2.txt"}));
  EXPECT_EQ(readAll(profile), "the keeper's own\n");
}

// Anyone who may read the list can hold a lock that keeps the save from taking its own: the
// save says that it waits, and gives up in the end with the additions kept.
TEST(SaveWait, AReadersLockMakesTheSaveWaitThenGiveUp) {
  if (windowsProgram()) GTEST_SKIP() << "a POSIX lock";
  ProgramRun run;
  run.writeFile("vemo2.txt", kCampus);
  run.setPatience(std::chrono::seconds(45));
  const int reader = ::open(run.path("vemo2.txt").c_str(), O_RDONLY | O_CLOEXEC);
  struct flock shared {};
  shared.l_type = F_RDLCK;
  shared.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(reader, F_OFD_SETLK, &shared), 0);
  const std::string waiting =
      "Waiting for another copy of the program to finish saving vemo2.txt ...\n";
  const std::string gaveUp =
      "Cannot save vemo2.txt: another copy has held its lock for 30 seconds; try again!!\n";
  // The line that says it waits comes at once, through a pipe too, not with the giving up.
  run.start();
  ASSERT_TRUE(run.play({{kChoicePrompt, kAddition, nullptr}, choose("1")}));
  const auto asked = std::chrono::steady_clock::now();
  ASSERT_TRUE(run.await(waiting));
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(10));
  ASSERT_TRUE(run.play({{gaveUp + kMenu, "1\n", [&] { ::close(reader); }}, pressEnter()}));
  const std::string printed = run.finish();
  EXPECT_EQ(printed, kMenu + kAsked + kMenu + waiting + gaveUp + kMenu + kPause);
  EXPECT_EQ(run.readRawFile("vemo2.txt"), savedAfter(kCampus, kAddition));
}

}  // namespace
