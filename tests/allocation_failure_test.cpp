// Each kind of save, run again and again with the Nth of its allocations failing, for N = 0,
// 1, 2, ... until one runs to its end, once with that allocation alone failing and once with
// every one after it failing too: the data file is always exactly its old bytes or exactly the
// new ones, a kept version is whole or absent, and what was said matches what happened. On
// Windows, the system's replace failing half way too, the test standing in for it.
#include <stdlib.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "failing_allocator.h"
#include "files/data_folder.h"
#include "history/history.h"
#include "list/addition.h"
#include "list/school.h"
#include "options/command_line.h"
#include "options/history_options.h"
#include "options/list_editor.h"
#include "save/list_loading.h"
#include "save/list_save.h"

#ifdef _WIN32
#include <windows.h>

#include "files/system_replace.h"
#endif

#ifdef __SANITIZE_ADDRESS__
// dtl's compose() holds an array by a bare pointer while it allocates more, and loses it when
// one of those allocations fails. The program ends on such a failure; only this test, which
// fails each allocation in turn within one process, meets it again and again.
extern "C" const char* __lsan_default_suppressions() { return "leak:dtl::Diff"; }
#endif

namespace {

// A stream buffer over space of its own: what the program says reaches it with no allocation.
class FixedBuffer : public std::streambuf {
 public:
  FixedBuffer() { setp(space_, space_ + sizeof space_); }
  std::string text() const { return std::string(pbase(), pptr()); }

 private:
  char space_[1 << 16];
};

std::optional<std::string> readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

// A small list of two units.
const char kList[] =
    "北山大學\n1\n理學院\n1\n物理學系\n2\n王大明\n李小華\n2\n普通物理\nPHYS1001\n112\n1\n王大明\n"
    "古典力學\nPHYS2001\n112\n2\n李小華\n1\n光電科學研究所\n1\n黃淑芬\n1\n雷射物理\nOPT5001\n113\n1"
    "\n"
    "黃淑芬\n";

// The list as another copy of the program saved it meanwhile: one course code changed.
std::string savedByAnother() {
  std::string list = kList;
  list.replace(list.find("PHYS1001"), 8, "PHYS1009");
  return list;
}

void setVariable(const char* name, const std::filesystem::path& value) {
#ifdef _WIN32
  _putenv_s(name, value.string().c_str());
#else
  ::setenv(name, value.c_str(), 1);
#endif
}

void unsetVariable(const char* name) {
#ifdef _WIN32
  _putenv_s(name, "");
#else
  ::unsetenv(name);
#endif
}

// A fresh folder, the current working directory while it lasts, with its own state folder
// (for the versions) and temporary folder (for the edit's text).
class Folder {
 public:
  Folder() {
    static std::atomic<int> made{0};
    static const std::filesystem::path temporary = std::filesystem::temp_directory_path();
    path_ = temporary / ("courses-memory-" + std::to_string(std::random_device()()) + "-" +
                         std::to_string(made++));
    std::filesystem::create_directory(path_);
#ifdef _WIN32
    setVariable("LOCALAPPDATA", path_ / "state");
#else
    setVariable("XDG_STATE_HOME", path_ / "state");
    setVariable("TMPDIR", path_);
#endif
    was_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~Folder() {
    std::filesystem::current_path(was_);
    std::error_code failed;
    std::filesystem::remove_all(path_, failed);
    // A file left open, on Windows, keeps the folder from going.
    EXPECT_FALSE(failed) << path_.string() << " cannot be removed: " << failed.message();
  }

 private:
  std::filesystem::path path_;
  std::filesystem::path was_;
};

// The kept versions of the data file: how many, and whether each reads back whole.
struct Kept {
  size_t count = 0;
  bool whole = true;
  std::string newest;  // the newest one's bytes
};

Kept keptVersions() {
  Kept kept;
  History history(DataFolder(kDataFileName).keyPath());
  std::filesystem::path where;
  std::string why;
  if (history.open(false, where, why) != HistoryFolder::Open::kOpened) return kept;
  const std::vector<History::Version> versions = history.versions();
  kept.count = versions.size();
  for (size_t i = 0; i < versions.size(); ++i) {
    VersionRecord record;
    bool recordRead = false;
    std::string bytes;
    kept.whole = history.read(versions[i], record, recordRead, &bytes, why) && kept.whole;
    if (i == 0) kept.newest = bytes;
  }
  return kept;
}

// A save, made ready with every allocation succeeding: true when it said it saved.
using Save = std::function<bool(std::ostream& out)>;

// The school of the data file here, with a new teacher added.
std::shared_ptr<School> loadedWithATeacher() {
  FixedBuffer quiet;
  std::ostream out(&quiet);
  std::shared_ptr<School> school = loadSchool(out);
  Addition teacher;
  teacher.unitName = "物理學系";
  teacher.name = "新老師";
  EXPECT_EQ(school->take(teacher), Addition::Outcome::kAdded);
  return school;
}

// An option's run, as the program's entry runs it: a lack of memory that reaches it ends the
// run with a line that says the list is as it was.
Save asOption(std::function<int(std::istream&, std::ostream&)> run) {
  auto in = std::make_shared<std::istringstream>();
  return [in, run](std::ostream& out) {
    try {
      return run(*in, out) == 0;
    } catch (const std::bad_alloc&) {
      out << "courses: out of memory; vemo2.txt is as it was\n";
      return false;
    }
  };
}

Save menuSave(std::shared_ptr<School> school) {
  return [school](std::ostream& out) { return list_save::saveMenu(*school, out); };
}

struct Way {
  const char* id;  // the test's name
  const char* name;
  std::function<Save()> prepare;  // in a folder that holds the sample
};

const Way kWays[] = {
    {"MenuSave", "the menu's save", [] { return menuSave(loadedWithATeacher()); }},
    {"Merge", "a merge onto a list another copy saved",
     [] {
       std::shared_ptr<School> school = loadedWithATeacher();
       writeFile(kDataFileName, savedByAnother());
       return menuSave(school);
     }},
    {"FirstSave", "the first save where no list was",
     [] {
       std::shared_ptr<School> school = loadedWithATeacher();
       std::filesystem::remove(kDataFileName);
       return menuSave(school);
     }},
#ifndef _WIN32  // the editor is a POSIX command
    {"Edit", "--edit",
     [] {
       writeFile("editor", "#!/bin/sh\nsed -i '0,/PHYS1001/s//PHYS1009/' \"$1\"\n");
       std::filesystem::permissions("editor", std::filesystem::perms::owner_all);
       setVariable("VISUAL", std::filesystem::current_path() / "editor");
       return asOption(
           [](std::istream& in, std::ostream& out) { return editList(in, false, out, out); });
     }},
#endif
    {"Restore", "--restore",
     [] {
       FixedBuffer quiet;
       std::ostream out(&quiet);
       EXPECT_TRUE(list_save::saveMenu(*loadedWithATeacher(), out));  // version 1: the list
       return asOption([](std::istream& in, std::ostream& out) {
         return restoreVersion("1", in, false, out, out);
       });
     }},
};

void PrintTo(const Way& way, std::ostream* out) { *out << way.name; }

// What this process has open, where the system tells: one line for each descriptor.
std::string openDescriptors() {
  std::string open;
#ifdef __linux__
  std::error_code failed;
  for (std::filesystem::directory_iterator it("/proc/self/fd", failed), end; !failed && it != end;
       it.increment(failed)) {
    open += it->path().filename().string() + " " +
            std::filesystem::read_symlink(it->path(), failed).string() + "\n";
  }
#endif
  return open;
}

// What one run of a save left.
struct Ran {
  bool said = false;                         // that it saved
  bool failed = false;                       // an allocation failed
  std::string told;                          // what it said
  std::optional<std::string> before, after;  // the data file
  Kept keptBefore, keptAfter;
  std::string leftOpen;  // what the save left open, if anything
};

Ran runOnce(const Way& way, long failing, bool persistent) {
  Folder folder;
  writeFile(kDataFileName, kList);
  const Save save = way.prepare();
  Ran ran;
  ran.before = readFile(kDataFileName);
  ran.keptBefore = keptVersions();
  FixedBuffer told;
  std::ostream out(&told);
  const std::string descriptors = openDescriptors();
  if (failing >= 0) failing_allocator::failFrom(failing, persistent);
  try {
    ran.said = save(out);
  } catch (const std::bad_alloc&) {
    ran.told = "a lack of memory escaped the save";
  }
  ran.failed = failing_allocator::disarm();
  const std::string after = openDescriptors();
  if (after != descriptors) ran.leftOpen = "before:\n" + descriptors + "after:\n" + after;
  ran.told += told.text();
  ran.after = readFile(kDataFileName);
  ran.keptAfter = keptVersions();
  return ran;
}

class AllocationFailure : public ::testing::TestWithParam<Way> {};

TEST_P(AllocationFailure, LeavesTheOldListOrTheNewOne) {
  const Way& way = GetParam();
  {
    const Ran whole = runOnce(way, -1, false);
    ASSERT_TRUE(whole.said) << way.name << ": " << whole.told;
    ASSERT_NE(whole.after, whole.before) << way.name;
    const std::optional<std::string> newList = whole.after;
    for (const bool persistent : {false, true}) {
      long n = 0;
      for (;; ++n) {
        const Ran ran = runOnce(way, n, persistent);
        const std::string where = std::string(way.name) +
                                  (persistent ? ", failing from " : ", failing ") + "allocation " +
                                  std::to_string(n) + ": " + ran.told;
        ASSERT_TRUE(ran.after == ran.before || ran.after == newList) << where;
        EXPECT_EQ(ran.said, ran.after == newList) << where;
        EXPECT_TRUE(ran.keptAfter.whole) << where;
        EXPECT_EQ(ran.leftOpen, "") << where;
        if (ran.after == ran.before) {
          // Nothing was replaced: no version of it stays, and the failure was told.
          EXPECT_EQ(ran.keptAfter.count, ran.keptBefore.count) << where;
          EXPECT_FALSE(ran.told.empty()) << where;
        } else if (ran.before.has_value() &&
                   ran.told.find("No earlier version of vemo2.txt was kept") == std::string::npos) {
          EXPECT_EQ(ran.keptAfter.count, ran.keptBefore.count + 1) << where;
          EXPECT_EQ(ran.keptAfter.newest, *ran.before) << where;
        }
        EXPECT_EQ(ran.said && ran.told.find("as it was") != std::string::npos, false) << where;
        if (!ran.failed) break;
      }
      EXPECT_GT(n, 0) << way.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EachSave, AllocationFailure, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<Way>& info) { return info.param.id; });

// What one run of an option printed: its standard output, its standard error, and its exit
// status (-1 where a lack of memory escaped it, which the program reports and fails on).
struct Printed {
  std::string out, err;
  int status = 0;
  bool failed = false;  // an allocation failed
};

Printed runOption(const std::vector<std::string>& words, long failing, bool persistent) {
  FixedBuffer out, err;
  std::ostream outStream(&out), errStream(&err);
  std::istringstream in;
  Printed printed;
  if (failing >= 0) failing_allocator::failFrom(failing, persistent);
  try {
    printed.status = runOptions(words, in, false, outStream, errStream);
  } catch (const std::bad_alloc&) {
    printed.status = -1;
  }
  printed.failed = failing_allocator::disarm();
  printed.out = out.text();
  printed.err = err.text();
  return printed;
}

// The options that build what they print, with each of their allocations failing in turn
// (one, or every one from there on): each fails and says so, or prints exactly what it prints
// with all the memory it wants; never a part of its listing as if it were the whole.
TEST(AllocationFailure, AnOptionPrintsItsWholeAnswerOrFails) {
  const Folder folder;
  writeFile(kDataFileName, kList);
  {
    FixedBuffer quiet;
    std::ostream out(&quiet);
    ASSERT_TRUE(list_save::saveMenu(*loadedWithATeacher(), out));  // a version to list
  }
  // A list whose answers pass the room that a text is first built in: --find's rows, and the
  // lines it differs from the version in.
  std::string large = "北山大學\n1\n理學院\n1\n物理學系\n1\n王大明\n300\n";
  for (int k = 0; k < 300; ++k) {
    large +=
        "普通物理" + std::to_string(k) + "\nPHYS" + std::to_string(1000 + k) + "\n112\n1\n王大明\n";
  }
  writeFile(kDataFileName, large + "0\n");
  setVariable("SOURCE_DATE_EPOCH", "1767225600");  // the page's date of export, the same each run
  setVariable("LC_ALL", "C");                      // the words of --find as they are, Big5
  const std::vector<std::vector<std::string>> options = {
      {"--find", "物理", "普通"}, {"--history"},
      {"--history", "1"},         {"--check"},
      {"--export", "courses"},    {"--export", "teachers"},
      {"--export", "html"}};
  for (const std::vector<std::string>& words : options) {
    const Printed whole = runOption(words, -1, false);
    ASSERT_EQ(whole.status, 0) << words[0] << ": " << whole.err;
    ASSERT_FALSE(whole.out.empty()) << words[0];
    for (const bool persistent : {false, true}) {
      for (long n = 0;; ++n) {
        const Printed printed = runOption(words, n, persistent);
        const std::string where = words[0] + (words.size() > 1 ? " " + words[1] : "") +
                                  (persistent ? ", failing from " : ", failing ") + "allocation " +
                                  std::to_string(n);
        if (printed.status == 0) {
          EXPECT_EQ(printed.out, whole.out) << where;
        } else {
          EXPECT_TRUE(printed.failed) << where << ": " << printed.err;
        }
        if (!printed.failed) break;
        if (HasFailure()) break;
      }
    }
  }
  unsetVariable("LC_ALL");
  unsetVariable("SOURCE_DATE_EPOCH");
}

#ifdef _WIN32
// How the system's replace, which this test stands in for, fails: not at all; or as Windows
// documents ERROR_UNABLE_TO_MOVE_REPLACEMENT where no backup is named, the replaced file gone
// and the new one still at its own name, with the list's name then free, or taken meanwhile.
enum class ReplaceFailure { kNone, kNameFree, kNameTaken };
ReplaceFailure replaceFailure = ReplaceFailure::kNone;

// A replace that the system left half done: the new list is put in place after all, or kept
// beside it and named, and the list it replaced is kept as a version, since the file is gone.
TEST(ReplaceFailure, AReplaceLeftHalfDoneKeepsBothLists) {
  const struct {
    const char* name;
    ReplaceFailure failure;
    const char* newList;  // the new list's file
    bool saved;
    const char* standing;  // a file there before, which stays as it was
  } cases[] = {
      {"the name free", ReplaceFailure::kNameFree, kDataFileName, true, nullptr},
      {"the name taken", ReplaceFailure::kNameTaken, "vemo2.txt.new", false, nullptr},
      {"the name taken, and vemo2.txt.new too", ReplaceFailure::kNameTaken, "vemo2.txt.new.2",
       false, "vemo2.txt.new"},
  };
  for (const auto& c : cases) {
    const Folder folder;
    writeFile(kDataFileName, kList);
    if (c.standing != nullptr) writeFile(c.standing, "an earlier list\n");
    const std::shared_ptr<School> school = loadedWithATeacher();
    FixedBuffer said;
    std::ostream out(&said);
    replaceFailure = c.failure;
    const bool saved = list_save::saveMenu(*school, out);
    replaceFailure = ReplaceFailure::kNone;
    EXPECT_EQ(saved, c.saved) << c.name;
    const std::string told = said.text();
    const std::string leftAside =
        "Cannot save vemo2.txt: the system took the old file away but did not put the new one "
        "in its place; the new list is kept as ";
    if (c.saved) {
      EXPECT_EQ(told, "") << c.name;
    } else {
      EXPECT_EQ(told.substr(0, leftAside.size()), leftAside) << c.name;
      EXPECT_EQ(told.substr(told.size() - std::strlen(c.newList) - 3),
                std::string(c.newList) + "!!\n")
          << c.name;
    }
    const std::optional<std::string> list = readFile(c.newList);
    ASSERT_TRUE(list.has_value()) << c.name;
    EXPECT_NE(list->find("新老師"), std::string::npos) << c.name;
    if (c.standing != nullptr) {
      EXPECT_EQ(readFile(c.standing), "an earlier list\n") << c.name;
    }
    // What is left aside is no leftover that the next save's clean-up removes.
    DataFolder(kDataFileName).removeLeftovers();
    EXPECT_TRUE(readFile(c.newList).has_value()) << c.name;
    const Kept kept = keptVersions();
    EXPECT_EQ(kept.count, 1u) << c.name;
    EXPECT_EQ(kept.newest, kList) << c.name;
    std::error_code gone;
    std::filesystem::remove_all(kDataFileName, gone);  // the folder in the way
  }
}
#endif

}  // namespace

#ifdef _WIN32
bool system_replace::replace(const wchar_t* replaced, const wchar_t* replacement) {
  if (replaceFailure == ReplaceFailure::kNone) {
    return ReplaceFileW(replaced, replacement, nullptr,
                        REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                        nullptr) != 0;
  }
  // Gone from its name: moved away and removed, as the system moves a file that is still open.
  const std::wstring away = std::wstring(replaced) + L".gone";
  MoveFileExW(replaced, away.c_str(), 0);
  DeleteFileW(away.c_str());
  if (replaceFailure == ReplaceFailure::kNameTaken) CreateDirectoryW(replaced, nullptr);
  SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
  return false;
}
#endif
