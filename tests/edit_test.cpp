// courses --edit end to end: the editor is a small script that changes the text as a person
// would, and the saved data file is compared byte for byte.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"
#include "test_support.h"

namespace {

const char* const kList = kOneCollege;

const char kNothingChanged[] = "vemo2.txt: nothing changed\n";

// The path at the end of `message`'s "kept in PATH": the text's, which each report names.
std::string keptPath(const std::string& message) {
  const std::string kept = "kept in ";
  const size_t at = message.find(kept);
  if (at == std::string::npos) return "(no path in the message)";
  const size_t end = message.find('\n', at);
  return message.substr(at + kept.size(), end - at - kept.size());
}

// A folder of the test's own: the editor scripts, and the temporary files of the program.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "courses-scratch-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a folder";
    folder_ = pattern;
    ::chmod(folder_.c_str(), 0755);
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string path(const std::string& name) const { return folder_ + "/" + name; }

 private:
  std::string folder_;
};

// Each test runs the program on its own data file, with $VISUAL a Python script over the text
// (`text`, a str) and the program's temporary files in a folder of their own.
class Edit : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system("python3 -c pass"), 0) << "the editor scripts need python3";
    std::filesystem::create_directory(scratch_.path("tmp"));
    ::chmod(scratch_.path("tmp").c_str(), 01777);
    ::setenv("TMPDIR", scratch_.path("tmp").c_str(), 1);
    ::unsetenv("EDITOR");
    run_.writeFile("vemo2.txt", kList);
  }
  void TearDown() override {
    ::unsetenv("VISUAL");
    ::unsetenv("EDITOR");
    ::unsetenv("TMPDIR");
  }

  // Runs --edit with an editor that does `python` to the text.
  Ran editWith(const std::string& python) {
    std::ofstream(scratch_.path("editor.py"))
        << "import sys\n"
           "path = sys.argv[1]\n"
           "text = open(path, encoding='utf-8', newline='').read()\n"
        << python << "\nopen(path, 'w', encoding='utf-8', newline='').write(text)\n";
    // The system's own Python, which another user may run too.
    const char* python3 = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    ::setenv("VISUAL", (std::string(python3) + " " + scratch_.path("editor.py")).c_str(), 1);
    return run_.runWithOptions({"--edit"});
  }

  // The temporary files that the program left.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch_.path("tmp"))) {
      if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // The one file that the program kept, named at the end of `message`'s "kept in PATH".
  std::string keptText(const std::string& message) const {
    const std::string kept = "kept in ";
    const size_t at = message.find(kept);
    if (at == std::string::npos) return "(no path in the message)";
    const size_t end = message.find_first_of(";\n", at);
    std::ifstream in(message.substr(at + kept.size(), end - at - kept.size()), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  Scratch scratch_;
  ProgramRun run_;
};

struct Correction {
  const char* name;
  std::string python;  // what the editor does to `text`
  std::string saved;   // the data file after the edit
};

TEST_F(Edit, EachCorrectionIsSavedExactly) {
  const Correction cases[] = {
      {"a teacher renamed everywhere", u8"text = text.replace('王大明', '王小明')",
       "北山大學\n1\n理學院\n1\n物理學系\n2\n王小明\n李小華\n2\n"
       "普通物理\nPHYS1001\n112\n1\n王小明\n古典力學\nPHYS2001\n112\n2\n李小華\n"
       "1\n光電科學研究所\n1\n陳建國\n0\n"},
      {"a course removed",
       u8"text = text.replace('    課程: 古典力學\\n      課號: PHYS2001\\n      年度: 112\\n'\n"
       u8"                    '      學期: 2\\n      授課教師: 李小華\\n', '')",
       "北山大學\n1\n理學院\n1\n物理學系\n2\n王大明\n李小華\n1\n"
       "普通物理\nPHYS1001\n112\n1\n王大明\n1\n光電科學研究所\n1\n陳建國\n0\n"},
      {"a teacher moved to another unit",
       u8"text = text.replace('    教師: 陳建國\\n', '')\n"
       u8"text = text.replace('    教師: 李小華\\n', '    教師: 李小華\\n    教師: 陳建國\\n')",
       "北山大學\n1\n理學院\n1\n物理學系\n3\n王大明\n李小華\n陳建國\n2\n"
       "普通物理\nPHYS1001\n112\n1\n王大明\n古典力學\nPHYS2001\n112\n2\n李小華\n"
       "1\n光電科學研究所\n0\n0\n"},
      {"a year changed",
       u8"text = text.replace('年度: 112\\n      學期: 2', '年度: 113\\n      學期: 2')",
       "北山大學\n1\n理學院\n1\n物理學系\n2\n王大明\n李小華\n2\n"
       "普通物理\nPHYS1001\n112\n1\n王大明\n古典力學\nPHYS2001\n113\n2\n李小華\n"
       "1\n光電科學研究所\n1\n陳建國\n0\n"},
      {"a college with an institute added",
       u8"text += '學院: 工學院\\n  研究所: 電機工程研究所\\n    教師: 林志明\\n'",
       std::string(kList).replace(std::string(kList).find("1\n理學院"), 1, "2") +
           "工學院\n0\n1\n電機工程研究所\n1\n林志明\n0\n"},
  };
  for (const Correction& c : cases) {
    run_.writeFile("vemo2.txt", kList);
    const Ran ran = editWith(c.python);
    EXPECT_EQ(ran.status, 0) << c.name << ": " << ran.err;
    EXPECT_EQ(ran.err, "") << c.name;
    EXPECT_EQ(run_.readFile("vemo2.txt"), c.saved) << c.name;
    EXPECT_EQ(leftovers(), std::vector<std::string>{}) << c.name;
    EXPECT_EQ(run_.listing(), std::vector<std::string>{"vemo2.txt"}) << c.name;
  }
}

TEST_F(Edit, TheSummarySaysWhatTheListHoldsAndWhoIsNotListed) {
  const Ran added = editWith(u8"text += '學院: 工學院\\n  研究所: 電機工程研究所\\n'");
  EXPECT_EQ(added.out,
            "vemo2.txt saved: 2 colleges, 3 units, 3 teachers, 2 courses (it held 1 college, 2 "
            "units, 3 teachers, 2 courses); +1 college, +1 unit; every course names a listed "
            "teacher\n");
  const Ran unlisted = editWith(u8"text = text.replace('授課教師: 李小華', '授課教師: 無名氏')");
  EXPECT_EQ(unlisted.out,
            "vemo2.txt saved: 2 colleges, 3 units, 3 teachers, 2 courses (it held 2 colleges, 3 "
            "units, 3 teachers, 2 courses); 1 course changed; 1 course names a teacher who is "
            "not listed\n"
            "  物理學系: 古典力學 (PHYS2001), taught by 無名氏\n");
  EXPECT_EQ(unlisted.status, 0);
  // The same sizes after a rename: the words tell.
  const Ran renamed = editWith(u8"text = text.replace('李小華', '李大華')");
  EXPECT_EQ(renamed.out,
            "vemo2.txt saved: 2 colleges, 3 units, 3 teachers, 2 courses (it held 2 colleges, 3 "
            "units, 3 teachers, 2 courses); 1 teacher renamed; 1 course names a teacher who is not "
            "listed\n"
            "  物理學系: 古典力學 (PHYS2001), taught by 無名氏\n");
}

// Every awkward name comes back whole through a text that is read again: a remark added makes
// the program read it, and it must find the same list.
TEST_F(Edit, ATextThatReadsAsTheSameListChangesNothing) {
  const std::string awkward =
      "  S  \n1\n C:\n1\n# D \n2\n\n\t功 許\n1\n:\n" + std::string(300, 'L') +
      "\n-2147483648\n2147483647\n\t功 許\n1\n課: #1\n1\n" + std::string(255, 'x') + "\n0\n";
  const struct {
    const char* name;
    std::string file;
    std::string python;
  } cases[] = {
      {"nothing done", kList, ""},
      {"only the time", kList, "import os; os.utime(path)"},
      {"emptied", kList, "text = ''"},
      {"only remarks left", kList, "text = '# nothing\\n\\n'"},
      {"a remark added, indentation changed", kList,
       u8"text = '# mine\\n' + text.replace('    教師', '教師')"},
      {"CR LF line ends", kList, "text = text.replace('\\n', '\\r\\n')"},
      {"awkward names read again", awkward, "text = '# mine\\n' + text"},
      {"a file saved in another form", "北山大學\r\n0 colleges\r\n", "text = '# mine\\n' + text"},
  };
  for (const auto& c : cases) {
    run_.writeFile("vemo2.txt", c.file);
    const Ran ran = editWith(c.python);
    EXPECT_EQ(ran.status, 0) << c.name;
    EXPECT_EQ(ran.err, kNothingChanged) << c.name;
    EXPECT_EQ(ran.out, "") << c.name;
    EXPECT_EQ(run_.readRawFile("vemo2.txt"), c.file) << c.name;
    EXPECT_EQ(leftovers(), std::vector<std::string>{}) << c.name;
  }
}

TEST_F(Edit, ATextThatCannotBeReadIsKeptAndNothingSaved) {
  const Ran ran = editWith(
      u8"text = text.replace('年度: 112\\n      學期: 2', '年度: 百十二\\n      學期: 2')\n"
      u8"text = text.replace('李小華\\n    課程', '李小華😀\\n    課程')");
  EXPECT_EQ(ran.status, 1);
  const std::string kept = leftovers().size() == 1 ? leftovers()[0] : "";
  EXPECT_EQ(kept, "list.txt");
  const std::string path = keptPath(ran.err);
  const std::string reports = path + ": line 8: column 12: a character that Big5 cannot hold\n" +
                              path + ": line 16: 年度 must be a number\n";
  ASSERT_EQ(ran.err.substr(0, reports.size()), reports);
  EXPECT_EQ(ran.err.substr(reports.size(), 45), "vemo2.txt was not saved; the edited text is k");
  EXPECT_NE(keptText(ran.err).find(u8"年度: 百十二"), std::string::npos);
  EXPECT_EQ(run_.readFile("vemo2.txt"), kList);
}

// An edited text that fails to read to its end, as on a failing disk, is never taken for a
// shorter text: nothing is saved, and the text is kept.
TEST_F(Edit, ATextThatFailsToReadToItsEndSavesNothing) {
#ifndef COURSES_FAILING_READ
  GTEST_SKIP() << "the failing read is a POSIX library";
#else
  if (windowsProgram()) GTEST_SKIP() << "the failing read is a POSIX library";
  ::setenv("VISUAL", "true", 1);
  ::setenv("COURSES_FAILING_READ_NAME", "list.txt", 1);
  ::setenv("COURSES_FAILING_READ_AFTER", "100", 1);
  run_.usePreload(COURSES_FAILING_READ);
  const Ran ran = run_.runWithOptions({"--edit"});
  ::unsetenv("COURSES_FAILING_READ_NAME");
  ::unsetenv("COURSES_FAILING_READ_AFTER");
  EXPECT_EQ(ran.status, 1);
  const std::string said = "Cannot read the edited text ";
  EXPECT_EQ(ran.err.substr(0, said.size()), said) << ran.err;
  EXPECT_EQ(ran.err.substr(ran.err.size() - 26), "; vemo2.txt was not saved\n") << ran.err;
  EXPECT_EQ(leftovers(), std::vector<std::string>{"list.txt"});
  EXPECT_EQ(run_.readFile("vemo2.txt"), kList);
#endif
}

TEST_F(Edit, AFailingEditorSavesNothing) {
  ::setenv("VISUAL", "exit 3;", 1);
  const Ran ran = run_.runWithOptions({"--edit"});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.err, "vemo2.txt was not saved: the editor (exit 3;) failed\n");
  EXPECT_EQ(run_.readFile("vemo2.txt"), kList);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// An editor that is not installed is named, with how to set another, after the shell's own
// word for it.
TEST_F(Edit, AnEditorThatIsNotInstalledIsNamed) {
  if (windowsProgram()) GTEST_SKIP() << "the system finds the editor, or says why";
  ::setenv("VISUAL", "nosucheditor --wait", 1);
  const Ran ran = run_.runWithOptions({"--edit"});
  EXPECT_EQ(ran.status, 1);
  const std::string said =
      "vemo2.txt was not saved: the editor (nosucheditor --wait) failed\n"
      "No editor nosucheditor --wait is installed: set VISUAL or EDITOR to one that is (nano, "
      "vi), e.g. VISUAL=nano courses --edit\n";
  ASSERT_GE(ran.err.size(), said.size()) << ran.err;
  EXPECT_EQ(ran.err.substr(ran.err.size() - said.size()), said);  // after the shell's "not found"
  EXPECT_EQ(run_.readFile("vemo2.txt"), kList);
}

// Memory that runs out while the edited text is read back and made into a list leaves the
// text where it is, named.
TEST_F(Edit, MemoryThatRunsOutAfterTheEditorKeepsTheEdit) {
#ifdef COURSES_SANITIZED
  GTEST_SKIP() << "the sanitizers' shadow memory takes more room than the limit";
#else
  if (underValgrind() || windowsProgram()) GTEST_SKIP() << "takes more room than the limit";
  // A school's name of 60 MiB: the text, the data file and the list each hold it.
  ::setenv(
      "VISUAL",
      u8"f() { { printf '學校: '; head -c 62914560 /dev/zero | tr '\\0' x; echo; } > \"$1\"; }; f",
      1);
  run_.limitMemory(100 << 20);
  const Ran ran = run_.runWithOptions({"--edit"});
  EXPECT_EQ(ran.status, 1);
  const std::string said =
      "courses: out of memory; vemo2.txt is as it was; the edited text is kept in ";
  ASSERT_EQ(ran.err.substr(0, said.size()), said) << ran.err;
  EXPECT_EQ(keptText(ran.err).size(), std::string(u8"學校: ").size() + (60 << 20) + 1);
  EXPECT_EQ(run_.readFile("vemo2.txt"), kList);
#endif
}

// Without $VISUAL and $EDITOR the system's editor is looked for in the PATH's folders named
// from the root only: an empty entry (the current folder) never finds an `editor` that another
// user put in the shared folder.
TEST_F(Edit, AnEditorPlantedInTheFolderNeverRuns) {
  if (windowsProgram()) GTEST_SKIP() << "Windows runs notepad";
  ::unsetenv("VISUAL");
  std::filesystem::create_directory(scratch_.path("bin"));
  std::ofstream(scratch_.path("bin/editor")) << "#!/bin/sh\nexit 0\n";
  ::chmod(scratch_.path("bin/editor").c_str(), 0755);
  for (const char* name : {"editor", "vi"}) {
    run_.writeFile(name, "#!/bin/sh\necho planted > planted\n");
    ::chmod(run_.path(name).c_str(), 0755);
  }
  const std::string path = std::getenv("PATH");
  for (const std::string& entries : {":" + scratch_.path("bin"), scratch_.path("bin") + ":",
                                     "." + std::string(":") + scratch_.path("bin")}) {
    ::setenv("PATH", entries.c_str(), 1);
    const Ran ran = run_.runWithOptions({"--edit"});
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(ran.err, kNothingChanged) << entries;
    EXPECT_FALSE(std::filesystem::exists(run_.path("planted"))) << entries;
  }
}

// An editor that ends its lines with a CR alone, as old Mac editors did: each CR is a line end.
TEST_F(Edit, LinesEndedByACrAloneAreLines) {
  const std::string change = "text = text.replace('\\u5e74\\u5ea6: 112', '\\u5e74\\u5ea6: 113', 1)";
  const Ran lf = editWith(change);
  ASSERT_EQ(lf.status, 0) << lf.err;
  const std::string saved = run_.readFile("vemo2.txt");
  ASSERT_NE(saved, kList);
  run_.writeFile("vemo2.txt", kList);
  const Ran cr = editWith(change + ".replace('\\n', '\\r')");
  EXPECT_EQ(cr.status, 0) << cr.err;
  EXPECT_EQ(run_.readFile("vemo2.txt"), saved);
}

// A text that has lost every college (the school's line alone) is never saved without a yes
// at a terminal: without one, it is kept and nothing is saved.
TEST_F(Edit, ATextWithoutAnyCollegeIsNotSavedWithoutAYes) {
  const Ran ran = editWith("text = '\\u5b78\\u6821: \\u5317\\u5c71\\u5927\\u5b78\\n'");
  EXPECT_EQ(ran.status, 1);
  const std::string said =
      "The edited text holds no college, and vemo2.txt holds 1: nothing was saved.\n"
      "vemo2.txt was not saved; the edited text is kept in ";
  EXPECT_EQ(ran.err.substr(0, said.size()), said) << ran.err;
  EXPECT_EQ(keptText(ran.err), u8"學校: 北山大學\n");
  EXPECT_EQ(run_.readFile("vemo2.txt"), kList);
}

// A text of many bad lines: the first hundred are told, and how many others there are.
TEST_F(Edit, ManyBadLinesAreToldAsTheFirstHundredAndACount) {
  const Ran ran = editWith("text = 'x\\n' * 300000");
  EXPECT_EQ(ran.status, 1);
  const std::string path = keptPath(ran.err);
  std::string expected;
  for (int line = 1; line <= 100; ++line) {
    expected += path + ": line " + std::to_string(line) +
                ": no colon: a record line is a label, a colon and the value\n";
  }
  expected += path + ": and 299900 other lines at fault\n";
  ASSERT_EQ(ran.err.substr(0, expected.size()), expected);
  EXPECT_EQ(ran.err.substr(expected.size(), 45), "vemo2.txt was not saved; the edited text is k");
}

// The terminal closes while the editor runs (or a kill, or Ctrl-C at the question): the text
// may hold the person's changes, so it stays, and the program says where.
TEST_F(Edit, ASignalDuringTheEditKeepsTheTextAndSaysWhere) {
  if (windowsProgram()) GTEST_SKIP() << "POSIX signals";
  for (const char* signal : {"HUP", "TERM"}) {
    ::setenv("VISUAL", (std::string("kill -") + signal + " $PPID; sleep 1; :").c_str(), 1);
    const Ran ran = run_.runWithOptions({"--edit"});
    EXPECT_EQ(ran.status, std::string(signal) == "HUP" ? 128 + 1 : 128 + 15) << signal;
    const std::string said = "vemo2.txt was not saved; the edited text is kept in ";
    ASSERT_EQ(ran.err.substr(0, said.size()), said) << signal;
    EXPECT_NE(keptText(ran.err).find(u8"學校: 北山大學"), std::string::npos) << signal;
    EXPECT_EQ(run_.readFile("vemo2.txt"), kList);
  }
}

// A $TMPDIR that others may write without the sticky bit (its group, or everyone) would let
// them swap the text's folder: the text goes to the private state folder instead.
TEST_F(Edit, ATemporaryFolderThatOthersMayWriteIsNotUsed) {
  if (windowsProgram()) GTEST_SKIP() << "POSIX folders";
  const struct {
    mode_t mode;
    bool used;
  } cases[] = {{0700, true},  {0755, true},  {01777, true}, {01770, true}, {0777, false},
               {0770, false}, {0775, false}, {0730, false}, {0703, false}};
  ::setenv("XDG_STATE_HOME", scratch_.path("state").c_str(), 1);
  for (const auto& c : cases) {
    ::chmod(scratch_.path("tmp").c_str(), c.mode);
    editWith("open('where', 'w').write(path)");
    std::ifstream in(run_.path("where"));
    const std::string where((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string folder =
        scratch_.path(c.used ? "tmp/courses-edit-" : "state/courses/courses-edit-");
    EXPECT_EQ(where.substr(0, folder.size()), folder) << std::oct << c.mode;
    EXPECT_EQ(leftovers(), std::vector<std::string>{}) << std::oct << c.mode;
  }
  ::unsetenv("XDG_STATE_HOME");
}

// Another user moves the text's folder away while the editor runs and puts one of their own in
// its place: what the editor edited is not the list, and nothing is saved.
TEST_F(Edit, AFolderSwappedDuringTheEditSavesNothing) {
  if (windowsProgram()) GTEST_SKIP() << "POSIX folders";
  const Ran ran = editWith(
      "import os\n"
      "folder = os.path.dirname(path)\n"
      "os.rename(folder, folder + '.away')\n"
      "os.mkdir(folder)\n"
      "open('swapped', 'w').write(folder)\n"
      "text = text.replace('112', '113')");
  std::ifstream in(run_.path("swapped"));
  const std::string folder((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.err, "vemo2.txt was not saved: " + folder +
                         " was moved or replaced while the editor ran, so what it edited is not "
                         "the list\n");
  EXPECT_EQ(run_.readFile("vemo2.txt"), kList);
  EXPECT_TRUE(std::filesystem::exists(folder + "/list.txt")) << "the other's folder stays";
}

// The editor is a command line for the shell, the text's path its last word; $VISUAL goes
// before $EDITOR.
TEST_F(Edit, TheEditorIsACommandLine) {
  std::ofstream(scratch_.path("args.sh"))
      << "printf '%s|' \"$@\" > \"" << scratch_.path("args") << "\"\n";
  ::setenv("EDITOR", ("sh " + scratch_.path("args.sh") + " --wait 'two words'").c_str(), 1);
  ::unsetenv("VISUAL");
  EXPECT_EQ(run_.runWithOptions({"--edit"}).err, kNothingChanged);
  std::ifstream in(scratch_.path("args"));
  const std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(args.substr(0, 17), "--wait|two words|");
  EXPECT_EQ(args.substr(args.size() - 10), "/list.txt|");
  ::setenv("VISUAL", "false", 1);
  EXPECT_EQ(run_.runWithOptions({"--edit"}).status, 1);
}

// The text is the user's alone, whatever the umask: a file of mode 0600 ending in .txt, in a
// folder of mode 0700.
TEST_F(Edit, TheTextIsTheUsersAlone) {
  run_.useUmask(0);
  editWith(
      "import os\n"
      "modes = [os.stat(p).st_mode & 0o777 for p in (path, os.path.dirname(path))]\n"
      "open('modes', 'w').write('%o %o %s' % (modes[0], modes[1], path[-4:]))");
  std::ifstream in(run_.path("modes"));
  std::string modes;
  std::getline(in, modes);
  EXPECT_EQ(modes, "600 700 .txt");
}

// The editor itself changes the data file, as another copy's save or a hand edit would: the
// edit is not saved over it, and the edited text is kept.
TEST_F(Edit, AFileChangedDuringTheEditIsNotOverwritten) {
  const std::string other =
      std::string(kList).replace(std::string(kList).find("112\n1\n"), 3, "111");
  run_.writeFile("other", other);
  const struct {
    const char* name;
    std::string python;
    bool removed;
  } cases[] = {
      {"another version saved",
       "import shutil; shutil.copyfile('other', 'vemo2.txt')\n" +
           std::string(u8"text = text.replace('王大明', '王小明')"),
       false},
      {"the file removed",
       "import os; os.remove('vemo2.txt')\n" +
           std::string(u8"text = text.replace('王大明', '王小明')"),
       true},
  };
  for (const auto& c : cases) {
    run_.writeFile("vemo2.txt", kList);
    Ran ran = editWith(c.python);
    EXPECT_EQ(ran.status, 1) << c.name;
    // The text that the first case kept is named at the start of the second, and left.
    const std::string note = "An edit of vemo2.txt that was not saved is kept in ";
    const std::string notedAs = "(courses --edit at a terminal can go on from it)\n";
    EXPECT_EQ(ran.err.compare(0, note.size(), note) == 0, c.removed) << c.name;
    if (c.removed) ran.err.erase(0, ran.err.find(notedAs) + notedAs.size());
    const std::string told =
        "vemo2.txt changed while it was being edited (another copy saved it, or it was edited or "
        "removed): nothing was saved. The edited text is kept in ";
    EXPECT_EQ(ran.err.substr(0, told.size()), told) << c.name;
    const std::string next =
        "/list.txt; run courses --edit again and carry the changes over "
        "from it.\n";
    EXPECT_EQ(ran.err.substr(ran.err.size() - std::min(next.size(), ran.err.size())), next)
        << c.name;
    EXPECT_NE(keptText(ran.err).find(u8"王小明"), std::string::npos) << c.name;
    if (c.removed) {
      EXPECT_FALSE(std::filesystem::exists(run_.path("vemo2.txt"))) << c.name;
    } else {
      EXPECT_EQ(run_.readFile("vemo2.txt"), other) << c.name;
    }
  }
}

TEST_F(Edit, AListThatCannotBeTextIsNotEdited) {
  std::ofstream(scratch_.path("ran.sh")) << "touch " << scratch_.path("ran") << "\n";
  ::setenv("VISUAL", ("sh " + scratch_.path("ran.sh")).c_str(), 1);
  const struct {
    const char* name;
    std::string file;  // empty: no file
    std::string err;
  } cases[] = {
      {"no file", "",
       "Cannot open vemo2.txt!!\nA list in another folder opens with courses FOLDER (or the "
       "folder dropped on the program); see courses --help\n"},
      {"malformed", "S\nmany\n",
       "Cannot read vemo2.txt: line 2: expected the number of colleges\n"},
      {"a code that Big5 holds twice, and a byte that is not Big5",
       "S\n1\nC\n1\nD\n2\n\xF9\xF9\nok\n1\nN\nK\xFF\n93\n1\nok\n0\n",
       "Cannot edit vemo2.txt: 2 names are not Big5 text that comes back the same from UTF-8\n"
       "  line 7: the name of teacher 1 of department 1 of college 1\n"
       "  line 11: the code of course 1 of department 1 of college 1\n"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(run_.path("vemo2.txt"));
    if (!c.file.empty()) run_.writeFile("vemo2.txt", c.file);
    const Ran ran = run_.runWithOptions({"--edit"});
    EXPECT_EQ(ran.status, 1) << c.name;
    EXPECT_EQ(ran.err, c.err) << c.name;
    EXPECT_FALSE(std::filesystem::exists(scratch_.path("ran"))) << c.name;
    if (!c.file.empty()) {
      EXPECT_EQ(run_.readRawFile("vemo2.txt"), c.file) << c.name;
    }
  }
}

// The record of a kept edit, and the text it names, are trusted only as this user's alone. An
// edit whose editor fails keeps its text; then someone changes what the record leads to, and
// the next edit (without a terminal, where it would only name the kept text) names nothing,
// forgets the record and removes nothing it did not check.
TEST_F(Edit, AKeptTextThatIsNotTheUsersOwnIsForgotten) {
  if (windowsProgram()) GTEST_SKIP() << "POSIX owners and modes";
  constexpr int kOther = 61002;
  const bool root = ::geteuid() == 0;
  const struct {
    const char* name;
    bool needsRoot;
    std::function<void(const std::string& folder, const std::string& text)> change;
    bool trusted;
  } cases[] = {
      {"untouched", false, [](const std::string&, const std::string&) {}, true},
      {"the folder open to others", false,
       [](const std::string& folder, const std::string&) { ::chmod(folder.c_str(), 0755); }, false},
      {"the folder made anew by another user", true,
       [](const std::string& folder, const std::string& text) {
         std::filesystem::remove_all(folder);
         std::filesystem::create_directory(folder);
         std::ofstream(text) << "學校: 另一所\n";
         ::chmod(folder.c_str(), 0700);
         (void)!::chown(text.c_str(), kOther, kOther);
         (void)!::chown(folder.c_str(), kOther, kOther);
       },
       false},
      {"the text another user's", true,
       [](const std::string&, const std::string& text) {
         (void)!::chown(text.c_str(), kOther, kOther);
       },
       false},
      {"the text linked from elsewhere", false,
       [](const std::string& folder, const std::string& text) {
         ::link(text.c_str(), (folder + ".linked").c_str());
       },
       false},
      {"the text a link", false,
       [](const std::string& folder, const std::string& text) {
         std::filesystem::rename(text, folder + ".moved");
         std::filesystem::create_symlink(folder + ".moved", text);
       },
       false},
      {"the text a pipe", false,
       [](const std::string&, const std::string& text) {
         std::filesystem::remove(text);
         ::mkfifo(text.c_str(), 0600);
       },
       false},
  };
  ::setenv("XDG_STATE_HOME", scratch_.path("state").c_str(), 1);
  const std::string edits = scratch_.path("state/courses/edits");
  for (const auto& c : cases) {
    if (c.needsRoot && !root) continue;
    ::setenv("VISUAL", "f() { echo 學期: 9 >> \"$1\"; exit 1; }; f", 1);
    const std::string text = keptPath(run_.runWithOptions({"--edit"}).err);
    const std::string folder = std::filesystem::path(text).parent_path();
    ASSERT_EQ(std::filesystem::path(text).filename(), "list.txt") << c.name;
    c.change(folder, text);
    ::setenv("VISUAL", "true", 1);
    const Ran ran = run_.runWithOptions({"--edit"});
    if (c.trusted) {
      EXPECT_EQ(ran.err, "An edit of vemo2.txt that was not saved is kept in " + text +
                             "\n(courses --edit at a terminal can go on from it)\n" +
                             kNothingChanged)
          << c.name;
      EXPECT_FALSE(std::filesystem::is_empty(edits)) << c.name;
    } else {
      EXPECT_EQ(ran.err, kNothingChanged) << c.name;
      EXPECT_TRUE(std::filesystem::is_empty(edits)) << c.name << ": the record is kept";
      EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(text))) << c.name;
    }
    std::filesystem::remove_all(scratch_.path("tmp"));
    std::filesystem::create_directory(scratch_.path("tmp"));
    ::chmod(scratch_.path("tmp").c_str(), 01777);
    std::filesystem::remove_all(edits);
  }
  ::unsetenv("XDG_STATE_HOME");
}

// The record holds the whole list's text: its folder and files are the user's alone, whatever
// the umask, and "edits" is used only as a folder itself, never through a link.
TEST_F(Edit, TheRecordOfAKeptEditIsTheUsersAlone) {
  if (windowsProgram()) GTEST_SKIP() << "POSIX modes";
  ::setenv("XDG_STATE_HOME", scratch_.path("state").c_str(), 1);
  ::setenv("VISUAL", "f() { echo 學期: 9 >> \"$1\"; exit 1; }; f", 1);
  const std::string edits = scratch_.path("state/courses/edits");
  run_.useUmask(0);
  run_.runWithOptions({"--edit"});
  const auto modeOf = [](const std::filesystem::path& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777;
  };
  EXPECT_EQ(modeOf(edits), 0700u);
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(edits)) {
    EXPECT_EQ(modeOf(entry.path()), 0600u) << entry.path();
    ++files;
  }
  EXPECT_EQ(files, 2u);
  // An older run's record, made under the umask, is closed to others once read.
  for (const auto& entry : std::filesystem::directory_iterator(edits)) {
    ::chmod(entry.path().c_str(), 0644);
  }
  ::chmod(edits.c_str(), 0755);
  ::setenv("VISUAL", "true", 1);
  run_.runWithOptions({"--edit"});
  EXPECT_EQ(modeOf(edits), 0700u);
  for (const auto& entry : std::filesystem::directory_iterator(edits)) {
    EXPECT_EQ(modeOf(entry.path()), 0600u) << entry.path();
  }
  // "edits" a link to another folder: nothing is written there.
  std::filesystem::remove_all(edits);
  std::filesystem::create_directory(scratch_.path("elsewhere"));
  std::filesystem::create_directory_symlink(scratch_.path("elsewhere"), edits);
  ::setenv("VISUAL", "f() { echo 學期: 9 >> \"$1\"; exit 1; }; f", 1);
  run_.runWithOptions({"--edit"});
  EXPECT_TRUE(std::filesystem::is_empty(scratch_.path("elsewhere")));
  ::unsetenv("XDG_STATE_HOME");
}

// As the menu's save does where the folder takes no new file: in place, with a backup.
TEST_F(Edit, InAFolderThatTakesNoNewFile) {
  if (!run_.runAsNobodyInAReadOnlyFolder()) GTEST_SKIP() << "needs root, to run as another user";
  ASSERT_EQ(::chmod(run_.path("vemo2.txt").c_str(), 0666), 0);
  ::setenv("XDG_STATE_HOME", run_.path("state").c_str(), 1);
  const Ran ran = editWith(u8"text = text.replace('王大明', '王小明')");
  ::unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.err, "");
  std::string expected = kList;
  for (size_t at; (at = expected.find("王大明")) != std::string::npos;) {
    expected.replace(at, std::string("王大明").size(), "王小明");
  }
  EXPECT_EQ(run_.readFile("vemo2.txt"), expected);
  EXPECT_EQ(run_.listing(), (std::vector<std::string>{"state", "vemo2.txt"}));
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// The folders of edits that are still there: among TMPDIR's files, or for the Windows program
// among the temporary files of Wine's users.
size_t editFoldersLeft(const std::string& tmpdir) {
  std::vector<std::filesystem::path> places = {tmpdir};
  const char* prefix = std::getenv("WINEPREFIX");
  std::error_code error;
  if (windowsProgram() && prefix != nullptr) {
    for (const auto& user :
         std::filesystem::directory_iterator(std::string(prefix) + "/drive_c/users", error)) {
      places.push_back(user.path() / "Temp");
      places.push_back(user.path() / "AppData/Local/Temp");
    }
  }
  size_t left = 0;
  for (const auto& place : places) {
    for (const auto& entry : std::filesystem::directory_iterator(place, error)) {
      left += entry.path().filename().string().rfind("courses-edit-", 0) == 0;
    }
  }
  return left;
}

// What needs no script: the editor as a plain command, for the Windows program too (under
// Wine, through the command interpreter), whose text has CR LF line ends. Only a refused text
// is kept.
TEST(EditAnywhere, UnchangedRemarkedFailedRefusedAndNotText) {
  const bool windows = windowsProgram();
  const struct {
    const char* name;
    const char* editor;  // for the shell, and for the Windows command interpreter
    const char* windowsEditor;
    std::string file;
    int status;
    std::string err;
  } cases[] = {
      {"unchanged", "true", "cmd /c exit 0", kList, 0, kNothingChanged},
      {"a remark added", "echo '# mine' >>", "cmd /c echo # mine >>", kList, 0, kNothingChanged},
      {"the editor failed", "exit 3;", "cmd /c exit 3", kList, 1,
       std::string("vemo2.txt was not saved: the editor (") +
           (windows ? "cmd /c exit 3" : "exit 3;") + ") failed\n"},
      {"a line that is not a record", "echo x >>", "cmd /c echo x >>", kList, 1,
       "PATH: line 21: no colon: a record line is a label, a colon and the value\n"
       "vemo2.txt was not saved; the edited text is kept in "},
      {"a name that is not Big5", "true", "cmd /c exit 0", "S\n1\nC\n1\nD\n1\nA\xFF\n0\n0\n", 1,
       "Cannot edit vemo2.txt: 1 name is not Big5 text that comes back the same from UTF-8\n"
       "  line 7: the name of teacher 1 of department 1 of college 1\n"},
  };
  ProgramRun run;
  Scratch scratch;  // for what a refused edit keeps (Wine keeps it among its own)
  ::setenv("TMPDIR", scratch.path("").c_str(), 1);
  for (const auto& c : cases) {
    run.writeFile("vemo2.txt", c.file);
    ::setenv("VISUAL", windows ? c.windowsEditor : c.editor, 1);
    const size_t before = editFoldersLeft(scratch.path(""));
    const Ran ran = run.runWithOptions({"--edit"});
    ::unsetenv("VISUAL");
    EXPECT_EQ(ran.status, c.status) << c.name;
    std::string err = c.err;
    if (err.compare(0, 4, "PATH") == 0) err.replace(0, 4, keptPath(ran.err));
    EXPECT_EQ(ran.err.substr(0, err.size()), err) << c.name;
    EXPECT_EQ(ran.out, "") << c.name;
    EXPECT_EQ(run.readFile("vemo2.txt"), c.file) << c.name;
    const bool kept = c.err.find("is kept in") != std::string::npos;
    EXPECT_EQ(editFoldersLeft(scratch.path("")), before + (kept ? 1 : 0)) << c.name;
  }
  ::unsetenv("TMPDIR");
}

}  // namespace
