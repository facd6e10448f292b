// The earlier versions that saves keep, end to end: what a save keeps, what --history shows of
// it, and what --restore puts back, byte for byte.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "files/data_folder.h"
#include "history/gzip_file.h"
#include "history/history.h"
#include "history/history_folder.h"
#include "program_run.h"
#include "save/save_lock.h"
#include "test_support.h"

namespace {

const char* const kList = kOneCollege;
const char kNoneKept[] = "No earlier version of vemo2.txt is kept\n";

std::string withCrLf(const std::string& text) {
  std::string bytes;
  for (const char c : text) bytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return bytes;
}

// `text` with every date and time, and the user's name, as words that do not change.
std::string masked(const std::string& text) {
  static const std::regex when("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}");
  static const std::regex who("by [^,]+, ");
  return std::regex_replace(std::regex_replace(text, when, "WHEN"), who, "by USER, ");
}

class Versions : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test reads the history where the program keeps it: in the run's state folder.
    ::setenv("XDG_STATE_HOME", run_.stateHome().c_str(), 1);
  }
  void TearDown() override { ::unsetenv("XDG_STATE_HOME"); }

  // Adds a teacher of a new name through the menu and saves.
  void addAndSave() {
    run_.run({{kChoicePrompt, addition(), nullptr}, choose("1"), pressEnter()});
    EXPECT_EQ(run_.exitStatus(), 0);
  }
  std::string addition() { return "8\n物理學系\n新老師" + std::to_string(++added_) + "\n"; }
  Ran options(const std::vector<std::string>& words) { return run_.runWithOptions(words); }
  // The folder of the kept versions (POSIX: the program's and the test's are the same).
  std::string versionsFolder() const {
    return HistoryFolder::pathFor(DataFolder(run_.path("vemo2.txt")).keyPath());
  }

  ProgramRun run_;
  int added_ = 0;
};

// A list of a megabyte that compresses to far less than an eighth of it, as a list of many
// alike courses does: its version takes more room than its file's size promises.
std::string repeated() {
  std::string list = "北山大學\n1\n理學院\n1\n物理學系\n1\n王大明\n40000\n";
  for (int i = 0; i < 40000; ++i) list += "普通物理\nPHYS1001\n112\n1\n王大明\n";
  return list + "0\n";
}

// What a save replaces is what was in the file, not what was loaded or what the save writes;
// and restoring it gives those very bytes back.
TEST_F(Versions, ASaveKeepsTheBytesItReplacesAndARestoreGivesThemBack) {
  const std::string listed = kList;
  struct Case {
    const char* name;
    std::string file;  // the data file before the save
    std::string kept;  // its version
  };
  const std::vector<Case> cases = {
      {"CR LF line ends", withCrLf(listed), withCrLf(listed)},
      {"a remark after a number",
       std::string(listed).replace(listed.find("112\n"), 4, "112 (上)\n"), ""},
      {"no line end after the last line", listed.substr(0, listed.size() - 1), ""},
      {"bytes after the end of the list", listed + "備註\n", listed},
      {"a list that shrinks to less than an eighth", repeated(), ""},
  };
  for (const Case& c : cases) {
    const std::string kept = c.kept.empty() ? c.file : c.kept;
    run_.writeFile("vemo2.txt", c.file);
    addAndSave();
    const std::string saved = run_.readRawFile("vemo2.txt");
    ASSERT_NE(saved, kept) << c.name;
    const Ran restored = options({"--restore", "1"});
    EXPECT_EQ(restored.status, 0) << c.name << ": " << restored.err;
    EXPECT_EQ(run_.readRawFile("vemo2.txt"), kept) << c.name;
    // Undone in turn: the restore kept what it replaced.
    EXPECT_EQ(options({"--restore", "1"}).status, 0) << c.name;
    EXPECT_EQ(run_.readRawFile("vemo2.txt"), saved) << c.name;
    std::filesystem::remove_all(run_.stateHome());
  }
}

// A save that fails at its very last step, the rename onto the list, after its version was
// kept: the version goes with it, so that --history lists no save that changed nothing, a
// retry adds none, and the next good save trims no real one.
TEST_F(Versions, ASaveThatFailsAtItsLastStepKeepsNoVersion) {
  if (windowsProgram()) GTEST_SKIP() << "a Linux library loaded into the program";
  run_.writeFile("vemo2.txt", kList);
  addAndSave();  // a version to restore
  const std::string listed = masked(options({"--history"}).out);
  const std::string list = run_.readRawFile("vemo2.txt");
  const std::string cannot = "Cannot open vemo2.txt for writing!!\n";
  const struct {
    const char* name;
    std::function<std::string()> save;  // what it said
    std::string said;                   // the line that tells of the failure
  } saves[] = {
      {"the menu's save",
       [&] {
         return run_.run({{kChoicePrompt, addition(), nullptr}, choose("1")});
       },
       cannot},
      {"an edit's save",
       [&] {
         ::setenv("VISUAL", "sed -i s/112/113/", 1);
         return options({"--edit"}).err;
       },
       cannot + "vemo2.txt was not saved; the edited text is kept in "},
      {"a restore",
       [&] {
         return options({"--restore", "1"}).err;
       },
       cannot},
  };
  // The edit's text, kept, among the run's own files.
  std::filesystem::create_directory(run_.path("tmp"));
  ::setenv("TMPDIR", run_.path("tmp").c_str(), 1);
  for (const auto& save : saves) {
    run_.usePreload(COURSES_FAILING_SWAP);
    const std::string first = save.save();
    const std::string again = save.save();
    run_.usePreload("");
    EXPECT_NE(first.find(save.said), std::string::npos) << save.name << ": " << first;
    EXPECT_NE(again.find(save.said), std::string::npos) << save.name << ": " << again;
    EXPECT_EQ(run_.readRawFile("vemo2.txt"), list) << save.name;
    EXPECT_EQ(masked(options({"--history"}).out), listed) << save.name;
  }
  ::unsetenv("TMPDIR");
  ::unsetenv("VISUAL");
}

// Versions are filed by the list's path: a folder made anew at that path, or another put in
// its place (a fellow keeper's, swapped by name), is not the folder they were kept from, and
// without a terminal to ask at nothing of theirs is restored into it.
TEST_F(Versions, AVersionFromAnotherFolderIsNotRestored) {
  run_.writeFile("vemo2.txt", kList);
  addAndSave();
  const std::string away = run_.folder() + ".away";
  std::filesystem::rename(run_.folder(), away);
  std::filesystem::create_directory(run_.folder());
  const std::string theirs = std::string(kList) + "另一份\n";
  run_.writeFile("vemo2.txt", theirs);
  const Ran ran = options({"--restore", "1"});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.err, "Version 1 of vemo2.txt was kept from a list in another folder: " +
                         spelled(run_.folder()) +
                         " was made anew or put in its place since\nvemo2.txt: nothing was "
                         "restored\n");
  EXPECT_EQ(run_.readRawFile("vemo2.txt"), theirs);
  std::filesystem::remove_all(run_.folder());
  std::filesystem::rename(away, run_.folder());
  EXPECT_EQ(options({"--restore", "1"}).status, 0) << "from the folder it was kept from";
}

// A restore where the list was removed gives the new file the group and permission bits that
// the list had, not those of any new file: an office's list stays the office's alone.
TEST_F(Versions, ARestoreOntoARemovedListGivesBackItsGroupAndMode) {
  if (windowsProgram()) GTEST_SKIP() << "POSIX groups and modes";
  const gid_t group = ::geteuid() == 0 ? 61005 : ::getegid();
  for (const mode_t mode : {0660, 0640, 0600, 0604}) {
    run_.writeFile("vemo2.txt", kList);
    ASSERT_EQ(::chown(run_.path("vemo2.txt").c_str(), static_cast<uid_t>(-1), group), 0);
    ASSERT_EQ(::chmod(run_.path("vemo2.txt").c_str(), mode), 0);
    addAndSave();
    std::filesystem::remove(run_.path("vemo2.txt"));
    EXPECT_EQ(options({"--restore", "1"}).status, 0) << std::oct << mode;
    struct stat info {};
    ASSERT_EQ(::stat(run_.path("vemo2.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(info.st_gid, group) << std::oct << mode;
    EXPECT_EQ(run_.readRawFile("vemo2.txt"), kList) << std::oct << mode;
    std::filesystem::remove_all(run_.stateHome());
  }
  // A version kept before records held the access: the new file gets what any new file gets.
  run_.writeFile("vemo2.txt", kList);
  ASSERT_EQ(::chmod(run_.path("vemo2.txt").c_str(), 0600), 0);
  addAndSave();
  const std::string version = versionsFolder() + "/000001.txt.gz";
  std::string comment, bytes;
  {
    const int fd = ::open(version.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const gzip_file::MostBytes any = [](const std::string&) { return uint64_t{1} << 30; };
    ASSERT_EQ(gzip_file::read(fd, std::filesystem::file_size(version), comment, &bytes, any),
              gzip_file::Read::kWhole);
    ::close(fd);
  }
  const size_t access = comment.find("\naccess ");
  ASSERT_NE(access, std::string::npos);
  comment.erase(access, comment.find('\n', access + 1) - access);
  {
    const int fd = ::open(version.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    const ByteSource source = [&bytes](const ByteSink& sink) {
      return sink(bytes.data(), bytes.size());
    };
    ASSERT_TRUE(gzip_file::write(fd, source, comment, 0));
    ::close(fd);
  }
  std::filesystem::remove(run_.path("vemo2.txt"));
  EXPECT_EQ(options({"--restore", "1"}).err, "");
  struct stat info {};
  ASSERT_EQ(::stat(run_.path("vemo2.txt").c_str(), &info), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask);
  EXPECT_EQ(info.st_gid, ::getegid());
  EXPECT_EQ(run_.readRawFile("vemo2.txt"), kList);
}

TEST_F(Versions, AVersionIsAGzipFileOfThisUsersOwn) {
  if (windowsProgram()) GTEST_SKIP() << "the Windows program keeps them in its profile";
  run_.writeFile("vemo2.txt", kList);
  addAndSave();
  const std::string version = versionsFolder() + "/000001.txt.gz";
  EXPECT_EQ(std::system(("gzip -dc '" + version + "' > '" + run_.path("unzipped") + "'").c_str()),
            0);
  EXPECT_EQ(run_.readRawFile("unzipped"), kList);
  struct stat info {};
  ASSERT_EQ(::stat(version.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  for (const std::string& folder :
       {versionsFolder(), run_.stateHome() + "/courses/history", run_.stateHome() + "/courses"}) {
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
  }
}

TEST_F(Versions, ASaveOfTheSameBytesKeepsNoVersion) {
  run_.writeFile("vemo2.txt", withPlatformLineEnds(kList));
  run_.run({choose("1"), pressEnter()});
  EXPECT_EQ(run_.readRawFile("vemo2.txt"), withPlatformLineEnds(kList));
  EXPECT_EQ(options({"--history"}).out, withPlatformLineEnds(kNoneKept));
  // What a save writes over other bytes is kept, even when the records stay the same.
  run_.writeFile("vemo2.txt", withPlatformLineEnds(kList) + "\n");
  run_.run({choose("1"), pressEnter()});
  EXPECT_EQ(masked(options({"--history"}).out),
            withPlatformLineEnds("1  WHEN  by USER, the menu's save: held 1 college, 2 units, 3 "
                                 "teachers, 2 courses; no record changed\n"));
}

// Each kind of save keeps what it replaced, and --history tells them apart, newest first.
TEST_F(Versions, EachKindOfSaveIsListed) {
  if (windowsProgram()) GTEST_SKIP() << "the editor is a POSIX command";
  run_.writeFile("vemo2.txt", kList);
  addAndSave();  // the menu's save
  // A merge: a second copy saved meanwhile.
  ProgramRun second(run_.folder());
  run_.start();
  ASSERT_TRUE(run_.await(kChoicePrompt));
  second.run({{kChoicePrompt, "8\n光電科學研究所\n乙老師\n", nullptr}, choose("1"), pressEnter()});
  run_.play({{kChoicePrompt, "7\n物理學系\n量子力學\nPHYS3001\n新老師1\n113\n1\n", nullptr},
             choose("1"),
             pressEnter()});
  run_.finish();
  // An edit: a teacher renamed, everywhere.
  ::setenv("VISUAL", u8"sed -i s/李小華/李大華/", 1);
  EXPECT_EQ(options({"--edit"}).status, 0);
  ::unsetenv("VISUAL");
  // A restore of the oldest.
  EXPECT_EQ(options({"--restore", "4"}).status, 0);
  const Ran history = options({"--history"});
  EXPECT_EQ(history.status, 0);
  EXPECT_EQ(masked(history.out),
            "1  WHEN  by USER, a restore: held 1 college, 2 units, 5 teachers, 3 courses; "
            "-2 teachers, -1 course, 1 teacher renamed, 1 course changed\n"
            "2  WHEN  by USER, an edit: held 1 college, 2 units, 5 teachers, 3 courses; "
            "1 teacher renamed, 1 course changed\n"
            "3  WHEN  by USER, a merge: held 1 college, 2 units, 5 teachers, 2 courses; "
            "+1 course\n"
            "4  WHEN  by USER, the menu's save: held 1 college, 2 units, 4 teachers, 2 courses; "
            "+1 teacher\n"
            "5  WHEN  by USER, the menu's save: held 1 college, 2 units, 3 teachers, 2 courses; "
            "+1 teacher\n");
  EXPECT_EQ(history.err, "");
}

TEST_F(Versions, AVersionAgainstTheListShowsExactlyTheChangedLines) {
  if (windowsProgram()) GTEST_SKIP() << "the editor is a POSIX command";
  run_.writeFile("vemo2.txt", kList);
  ::setenv("VISUAL", u8"sed -i s/李小華/李大華/", 1);
  EXPECT_EQ(options({"--edit"}).status, 0);
  ::unsetenv("VISUAL");
  const Ran shown = options({"--history", "1"});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(
      masked(shown.out),
      "Version 1 (replaced WHEN by USER, an edit) against vemo2.txt now: 1 teacher renamed, 1 "
      "course changed\n"
      "--- version 1\n"
      "+++ vemo2.txt\n"
      "@@ -5,7 +5,7 @@\n"
      " 學院: 理學院\n"
      "   學系: 物理學系\n"
      "     教師: 王大明\n"
      "-    教師: 李小華\n"
      "+    教師: 李大華\n"
      "     課程: 普通物理\n"
      "       課號: PHYS1001\n"
      "       年度: 112\n"
      "@@ -15,6 +15,6 @@\n"
      "       課號: PHYS2001\n"
      "       年度: 112\n"
      "       學期: 2\n"
      "-      授課教師: 李小華\n"
      "+      授課教師: 李大華\n"
      "   研究所: 光電科學研究所\n"
      "     教師: 陳建國\n");
  EXPECT_EQ(options({"--history", "2"}).err,
            "No version 2 of vemo2.txt is kept: the oldest is 1\n");
}

// The listing of a version against the list is diff -u's of their two texts, wherever the
// change is: at the text's first list line, at its last, at both, lines added and removed, a
// unit added and removed, changes units apart, and changes next to a unit of one line, whose
// context comes from the units before it.
TEST_F(Versions, AVersionAgainstTheListListsWhatDiffDoes) {
  if (windowsProgram()) GTEST_SKIP() << "the editor is a POSIX command";
  if (std::system("diff --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs diff";
  const struct {
    const char* name;
    const char* sed;  // what the edit does to the text: sed's words, quoted for the shell
  } cases[] = {
      {"the school's line, the first after the notes", u8"'/^學校: /s/$/甲/'"},
      {"the last line", u8"'$s/$/甲/'"},
      {"the first and the last", u8"-e '/^學校: /s/$/甲/' -e '$s/$/甲/'"},
      {"a teacher added", u8"'0,/^    教師: /s//    教師: 新老師\\n    教師: /'"},
      {"a course's lines removed", u8"'/課程: 微積分/,+4d'"},
      {"a unit added", u8"'/^  研究所: 材料科學研究所$/s/$/\\n  學系: 新學系\\n    教師: 新老師/'"},
      {"a unit removed", u8"'/^  學系: 數學系$/,/^  研究所: 光電科學研究所$/{/研究所/!d}'"},
      {"two units apart", u8"-e '/^  學系: 物理學系$/s/$/甲/' -e '/^  學系: 歷史學系$/s/$/甲/'"},
      {"a college after a unit of one line", u8"'/^學院: 人文學院$/s/$/甲/'"},
      {"a unit of one line", u8"'/^  研究所: 材料科學研究所$/s/$/甲/'"},
      {"every unit", u8"'/^  \\(學系\\|研究所\\): /s/$/甲/'"},
  };
  const std::string before = run_.path("before.txt"), now = run_.path("now.txt");
  for (const auto& c : cases) {
    run_.writeFile("vemo2.txt", sampleUniversity());
    const std::string editor =
        "f() { cp \"$1\" '" + before + "'; sed -i " + c.sed + " \"$1\"; }; f";
    ::setenv("VISUAL", editor.c_str(), 1);
    ASSERT_EQ(options({"--edit"}).status, 0) << c.name;
    ::setenv("VISUAL", ("cp \"$1\" '" + now + "' #").c_str(), 1);
    options({"--edit"});
    ::unsetenv("VISUAL");
    const std::string reference = run_.path("reference.txt");
    ASSERT_EQ(std::system(("diff -U3 '" + before + "' '" + now +
                           "' | tail -n +3 | iconv -f UTF-8 " + "-t BIG5 > '" + reference + "'")
                              .c_str()),
              0)
        << c.name;
    const std::string shown = options({"--history", "1"}).out;
    const std::string header = "--- version 1\n+++ vemo2.txt\n";
    const size_t at = shown.find(header);
    ASSERT_NE(at, std::string::npos) << c.name << ": " << shown;
    EXPECT_EQ(shown.substr(at + header.size()), run_.readRawFile("reference.txt")) << c.name;
    std::filesystem::remove_all(run_.stateHome());
  }
}

// The same for what the menu adds, on every platform; a version the list holds whole shows no
// line.
TEST_F(Versions, AVersionAgainstTheListAfterAnAddition) {
  run_.writeFile("vemo2.txt", kList);
  addAndSave();
  const Ran shown = options({"--history", "1"});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(
      masked(shown.out),
      withPlatformLineEnds("Version 1 (replaced WHEN by USER, the menu's save) against vemo2.txt "
                           "now: +1 teacher\n"
                           "--- version 1\n"
                           "+++ vemo2.txt\n"
                           "@@ -6,6 +6,7 @@\n"
                           "   學系: 物理學系\n"
                           "     教師: 王大明\n"
                           "     教師: 李小華\n"
                           "+    教師: 新老師1\n"
                           "     課程: 普通物理\n"
                           "       課號: PHYS1001\n"
                           "       年度: 112\n"));
  EXPECT_EQ(options({"--restore", "1"}).status, 0);
  EXPECT_EQ(
      masked(options({"--history", "2"}).out),
      withPlatformLineEnds("Version 2 (replaced WHEN by USER, the menu's save) against vemo2.txt "
                           "now: no record changed\nThey hold the same text\n"));
}

TEST_F(Versions, TheOldestGoBeyondFiftyVersionsOrAHundredMegabytes) {
  if (windowsProgram()) GTEST_SKIP() << "the history is read where the POSIX program keeps it";
  run_.writeFile("vemo2.txt", kList);
  addAndSave();  // makes the folder
  // Versions 2 to 50 before the save, as sparse files: only their sizes count here.
  const auto version = [&](int sequence, uint64_t size) {
    char name[32];
    std::snprintf(name, sizeof name, "/%06d.txt.gz", sequence);
    std::ofstream(versionsFolder() + name);
    std::filesystem::resize_file(versionsFolder() + name, size);
  };
  for (int sequence = 2; sequence <= 50; ++sequence) version(sequence, 1000);
  addAndSave();
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(versionsFolder())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 50u);
  EXPECT_EQ(names.front(), "000002.txt.gz");  // the first is gone
  EXPECT_EQ(names.back(), "000051.txt.gz");   // the one this save kept

  // 100 MB: the oldest go until the rest fit; the newest stays whatever its size.
  std::filesystem::remove_all(versionsFolder());
  addAndSave();
  version(2, 60 << 20);
  version(3, 50 << 20);
  addAndSave();  // 000004, small: 000002 no longer fits
  EXPECT_FALSE(std::filesystem::exists(versionsFolder() + "/000002.txt.gz"));
  EXPECT_TRUE(std::filesystem::exists(versionsFolder() + "/000003.txt.gz"));
  std::filesystem::remove_all(versionsFolder());
  addAndSave();
  version(2, 150 << 20);
  History history(DataFolder(run_.path("vemo2.txt")).keyPath());
  std::filesystem::path where;
  std::string why;
  ASSERT_EQ(history.open(false, where, why), HistoryFolder::Open::kOpened);
  history.trim();
  EXPECT_TRUE(std::filesystem::exists(versionsFolder() + "/000002.txt.gz"));
  EXPECT_FALSE(std::filesystem::exists(versionsFolder() + "/000001.txt.gz"));
}

TEST_F(Versions, AVersionCutShortIsReportedAndRefused) {
  if (windowsProgram()) GTEST_SKIP() << "the history is read where the POSIX program keeps it";
  run_.writeFile("vemo2.txt", kList);
  addAndSave();
  addAndSave();
  const std::string oldest = versionsFolder() + "/000001.txt.gz";
  std::filesystem::resize_file(oldest, std::filesystem::file_size(oldest) - 20);
  const std::string list = run_.readRawFile("vemo2.txt");
  const Ran history = options({"--history"});
  EXPECT_EQ(masked(history.out),
            "1  WHEN  by USER, the menu's save: held 1 college, 2 units, 4 teachers, 2 courses; "
            "+1 teacher\n"
            "2  WHEN  by USER, the menu's save: cannot be read whole: the file is cut short\n");
  EXPECT_EQ(history.status, 0);
  const Ran restore = options({"--restore", "2"});
  EXPECT_EQ(restore.err,
            "Cannot restore version 2 of vemo2.txt: it cannot be read whole: the file is cut "
            "short\n");
  EXPECT_EQ(restore.status, 1);
  EXPECT_EQ(run_.readRawFile("vemo2.txt"), list);
  // A version that is not a list is refused too.
  std::filesystem::remove(oldest);
  EXPECT_EQ(std::system(("printf 'no list' | gzip > '" + oldest + "'").c_str()), 0);
  EXPECT_EQ(options({"--restore", "2"}).err,
            "Cannot restore version 2 of vemo2.txt: it cannot be read whole: its record cannot "
            "be read\n");
  EXPECT_EQ(run_.readRawFile("vemo2.txt"), list);
}

// The listing reads each version's record and sums from its two ends, and inflates none: one
// damaged inside ends as it was kept and is listed, and is found once it is shown or restored.
// The same of a trailer whose length of the bytes is wrong, larger or smaller: the listing
// finds the file cut short, and a read never takes the length for more than a size to start
// from, whatever room it asks for.
TEST_F(Versions, AVersionDamagedInsideIsListedAndFoundWhenRead) {
  if (windowsProgram()) GTEST_SKIP() << "the history is read where the POSIX program keeps it";
  const struct {
    const char* name;
    long long at;  // from the file's end, where negative
    std::string bytes;
  } cases[] = {
      {"a byte inside", 0, "\x55"},
      {"the trailer's length, larger", -4, "\xFF\xFF\xFF\x7F"},
      {"the trailer's length, smaller", -4, std::string("\x01\x00\x00\x00", 4)},
  };
  // Larger than the room a read starts with, so that it must ask for more.
  std::string list = sampleUniversity();
  const std::string physics = "陳建國\n7\n";
  std::string more;
  for (int k = 0; k < 12000; ++k) {
    more += "課程" + std::to_string(k) + "\nZZ" + std::to_string(k) + "\n112\n1\n王大明\n";
  }
  ASSERT_NE(list.find(physics), std::string::npos);
  list.replace(list.find(physics), physics.size(), "陳建國\n12007\n" + more);
  ASSERT_GT(list.size(), size_t{300} << 10);
  for (const auto& c : cases) {
    run_.writeFile("vemo2.txt", list);
    addAndSave();
    const std::string version = versionsFolder() + "/000001.txt.gz";
    const std::string listed = masked(options({"--history"}).out);
    {
      const auto size = static_cast<long long>(std::filesystem::file_size(version));
      std::fstream file(version, std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(static_cast<std::streamoff>(c.at == 0 ? size / 2 : size + c.at));
      file.write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
    }
    if (c.at == 0) {
      EXPECT_EQ(masked(options({"--history"}).out), listed) << c.name;
    }
    const std::string saved = run_.readRawFile("vemo2.txt");
#ifndef COURSES_SANITIZED
    if (!underValgrind()) run_.limitMemory(64 << 20);  // far below the 2 GiB a trailer claims
#endif
    const Ran restore = options({"--restore", "1"});
    EXPECT_EQ(restore.err,
              "Cannot restore version 1 of vemo2.txt: it cannot be read whole: the file is "
              "damaged\n")
        << c.name;
    EXPECT_EQ(restore.status, 1) << c.name;
    EXPECT_EQ(options({"--history", "1"}).err,
              "Cannot show version 1 of vemo2.txt: it cannot be read whole: the file is damaged\n")
        << c.name;
    EXPECT_EQ(run_.readRawFile("vemo2.txt"), saved) << c.name;
    run_.limitMemory(-1);
    std::filesystem::remove_all(run_.stateHome());
  }
}

// A version whose record and trailer say what the list held, but whose bytes inflate to far
// more (a bomb put in another's place): the listing shows it as kept, and a read inflates no
// further than its record's length and a byte, so that it is named as damaged even where
// the memory is a small part of what it would inflate to.
TEST_F(Versions, AVersionThatInflatesPastItsRecordIsDamagedAndTakesLittleMemory) {
  if (windowsProgram()) GTEST_SKIP() << "the history is read where the POSIX program keeps it";
  run_.writeFile("vemo2.txt", sampleUniversity());
  addAndSave();
  const std::string version = versionsFolder() + "/000001.txt.gz";
  std::string comment;
  gzip_file::Trailer trailer;
  {
    const int fd = ::open(version.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(gzip_file::look(fd, std::filesystem::file_size(version), comment, trailer),
              gzip_file::Read::kWhole);
    ::close(fd);
  }
  const std::string listed = masked(options({"--history"}).out);
  {  // The same header, 400 MB of NULs, the old trailer.
    z_stream z{};
    ASSERT_EQ(deflateInit2(&z, 1, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY), Z_OK);
    gz_header header{};
    std::vector<char> text(comment.begin(), comment.end());
    text.push_back('\0');
    header.comment = reinterpret_cast<Bytef*>(text.data());
    ASSERT_EQ(deflateSetHeader(&z, &header), Z_OK);
    std::string out(1 << 20, '\0');
    const std::string zeros(size_t{1} << 20, '\0');
    std::ofstream file(version, std::ios::binary | std::ios::trunc);
    for (int mb = 0; mb <= 400; ++mb) {
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
      z.avail_in = mb < 400 ? 1 << 20 : 0;
      do {
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, mb < 400 ? Z_NO_FLUSH : Z_FINISH);
        file.write(out.data(), static_cast<std::streamsize>(out.size() - z.avail_out));
      } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    file.seekp(-8, std::ios::end);
    const unsigned char tail[8] = {static_cast<unsigned char>(trailer.crc32),
                                   static_cast<unsigned char>(trailer.crc32 >> 8),
                                   static_cast<unsigned char>(trailer.crc32 >> 16),
                                   static_cast<unsigned char>(trailer.crc32 >> 24),
                                   static_cast<unsigned char>(trailer.size),
                                   static_cast<unsigned char>(trailer.size >> 8),
                                   static_cast<unsigned char>(trailer.size >> 16),
                                   static_cast<unsigned char>(trailer.size >> 24)};
    file.write(reinterpret_cast<const char*>(tail), 8);
    ASSERT_TRUE(file.flush());
  }
  EXPECT_EQ(masked(options({"--history"}).out), listed);
  const std::string list = run_.readRawFile("vemo2.txt");
#ifndef COURSES_SANITIZED
  if (!underValgrind()) run_.limitMemory(64 << 20);
#endif
  const Ran restore = options({"--restore", "1"});
  EXPECT_EQ(restore.err,
            "Cannot restore version 1 of vemo2.txt: it cannot be read whole: the file is "
            "damaged\n");
  EXPECT_EQ(restore.status, 1);
  EXPECT_EQ(options({"--history", "1"}).err,
            "Cannot show version 1 of vemo2.txt: it cannot be read whole: the file is damaged\n");
  EXPECT_EQ(run_.readRawFile("vemo2.txt"), list);
}

// Makes `names` as folders one inside the next from the folder open at `fd`, and a list in
// the last: paths far longer than the system's longest, reached a step at a time.
void makeDeepList(int fd, const std::vector<std::string>& names, const std::string& list) {
  int at = ::dup(fd);
  for (const std::string& name : names) {
    ASSERT_EQ(::mkdirat(at, name.c_str(), 0700), 0) << name;
    const int next = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(at);
    at = next;
    ASSERT_GE(at, 0);
  }
  const int file = ::openat(at, "vemo2.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(file, 0);
  ASSERT_EQ(::write(file, list.data(), list.size()), static_cast<ssize_t>(list.size()));
  ::close(file);
  ::close(at);
}

// Removes everything in the folder open at `fd`, however deep.
void removeInside(int fd) {
  DIR* folder = ::fdopendir(::dup(fd));
  ASSERT_NE(folder, nullptr);
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(folder);
  for (const std::string& name : names) {
    const int inner = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (inner >= 0) {
      removeInside(inner);
      ::close(inner);
      ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    } else {
      ::unlinkat(fd, name.c_str(), 0);
    }
  }
}

// Two lists in folders deeper than the system's longest path, whose whole paths cannot be
// had: each has a history of its own, never the other's.
TEST(DeepLists, EachKeepsItsOwnHistory) {
  if (windowsProgram()) GTEST_SKIP() << "POSIX paths";
  ProgramRun base;
  const int fd = ::open(base.folder().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  struct Removal {  // too deep for the run's own clean-up, and however the test ends
    int fd;
    ~Removal() {
      ::unsetenv("XDG_STATE_HOME");
      removeInside(fd);
      ::close(fd);
    }
  } removal{fd};
  std::vector<std::string> lists;
  for (const std::string top : {"a", "b"}) {
    std::vector<std::string> names = {top};
    for (int i = 0; i < 25; ++i) names.push_back(std::string(200, 'd'));
    makeDeepList(fd, names, kList);
    std::string path = base.folder();
    for (const std::string& name : names) path += "/" + name;
    lists.push_back(path);
  }
  ASSERT_GT(lists[0].size(), size_t{PATH_MAX});
  ::setenv("XDG_STATE_HOME", base.stateHome().c_str(), 1);  // one user, both lists
  ProgramRun a(lists[0]);
  ProgramRun b(lists[1]);
  a.run({{kChoicePrompt, "8\n物理學系\n新老師\n", nullptr}, choose("1"), pressEnter()});
  EXPECT_EQ(a.exitStatus(), 0);
  EXPECT_EQ(masked(a.runWithOptions({"--history"}).out),
            "1  WHEN  by USER, the menu's save: held 1 college, 2 units, 3 teachers, 2 courses; "
            "+1 teacher\n");
  EXPECT_EQ(b.runWithOptions({"--history"}).out, "No earlier version of vemo2.txt is kept\n");
  b.run({{kChoicePrompt, "8\n物理學系\n另一位\n", nullptr}, choose("1"), pressEnter()});
  EXPECT_EQ(masked(b.runWithOptions({"--history"}).out),
            "1  WHEN  by USER, the menu's save: held 1 college, 2 units, 3 teachers, 2 courses; "
            "+1 teacher\n");
  EXPECT_EQ(masked(a.runWithOptions({"--history"}).out).find("\n2 "), std::string::npos);
}

TEST_F(Versions, AStateFolderThatIsNotPrivateKeepsNoVersionAndTheSaveGoesOn) {
  if (windowsProgram()) GTEST_SKIP() << "POSIX permissions";
  struct Case {
    const char* name;
    std::string folder;  // made first, open to others
    mode_t mode;
    std::string why;
  };
  const std::string state = run_.stateHome() + "/courses";
  const std::vector<Case> cases = {
      {"the state folder", state, 0777, "may be written by other users"},
      {"the history folder", state + "/history", 0755, "is open to other users"},
  };
  for (const Case& c : cases) {
    run_.writeFile("vemo2.txt", kList);
    std::filesystem::create_directories(c.folder);
    ASSERT_EQ(::chmod(c.folder.c_str(), c.mode), 0);
    const std::string shown =
        run_.run({{kChoicePrompt, addition(), nullptr}, choose("1"), pressEnter()});
    EXPECT_NE(shown.find(std::string(kMenu) + "No earlier version of vemo2.txt was kept: " +
                         c.folder + " " + c.why + "\n" + kPausePrompt),
              std::string::npos)
        << c.name << ": " << shown;
    EXPECT_NE(run_.readFile("vemo2.txt"), kList) << c.name << ": not saved";
    EXPECT_EQ(options({"--history"}).err,
              "Cannot read the earlier versions of vemo2.txt: " + c.folder + " " + c.why + "\n")
        << c.name;
    std::filesystem::remove_all(run_.stateHome());
  }
}

TEST_F(Versions, ARestoreWaitsForTheSaveLock) {
  if (windowsProgram()) GTEST_SKIP() << "the lock is taken by the POSIX side here";
  run_.writeFile("vemo2.txt", kList);
  addAndSave();
  const DataFolder folder(run_.path("vemo2.txt"));
  auto lock = std::make_unique<SaveLock>(folder);
  ASSERT_TRUE(lock->take(std::chrono::seconds(1)));
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    lock.reset();
  });
  const Ran restored = options({"--restore", "1"});
  release.join();
  EXPECT_EQ(restored.err,
            "Waiting for another copy of the program to finish saving vemo2.txt ...\n");
  EXPECT_EQ(masked(restored.out),
            "vemo2.txt restored from version 1 (WHEN): 1 college, 2 units, 3 teachers, "
            "2 courses; the list it replaced is kept as version 1\n");
  EXPECT_EQ(run_.readRawFile("vemo2.txt"), kList);
}

TEST_F(Versions, BadNumbersAreRefused) {
  run_.writeFile("vemo2.txt", kList);
  const std::string usage =
      " takes the number of a version, 1 for the newest (see courses --history); see courses "
      "--help\n";
  for (const char* number : {"0", "x", "-1", "", "1x", "99999999999"}) {
    const Ran history = options({"--history", number});
    EXPECT_EQ(history.err, "courses: --history" + usage) << number;
    EXPECT_EQ(history.status, 2) << number;
    const Ran restore = options({"--restore", number});
    EXPECT_EQ(restore.err, "courses: --restore" + usage) << number;
    EXPECT_EQ(restore.status, 2) << number;
  }
  const Ran none = options({"--restore", "1"});
  EXPECT_EQ(none.err, "No version 1 of vemo2.txt is kept: there is none\n");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(options({"--history"}).out, withPlatformLineEnds(kNoneKept));
  EXPECT_EQ(run_.readRawFile("vemo2.txt"), kList);
}

}  // namespace
