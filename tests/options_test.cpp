// The options outside the menu: --check and --export in process, then the program with them.
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "options/check_option.h"
#include "options/csv_export.h"
#include "program_run.h"
#include "test_support.h"

namespace {

// Names that CSV must quote, the 0x5C trail bytes (功, 許) and blanks at the edges.
const char kAwkward[] =
    "S\n1\nA, B 學院\n1\n\"引號\"學系\n2\n許功\n 空白 \n2\n"
    "功課, 一\nC\"1\n93\n-1\n許功\n"
    "無人\nC2\n94\n2\n不在\n0\n";

// What a spreadsheet takes for the encoding: UTF-8.
#define BOM "\xEF\xBB\xBF"

// The courses' export of kAwkward, one row for each course. A field with a comma or a quote is put
// in quotes and its own quotes are doubled, so C"1 becomes "C""1"; the numbers 93 and -1 stay
// bare. The last column tells whether the teacher is listed: 許功 is, 不在 is not. Plain literals in
// these tests hold Big5 as the list does, and u8 ones hold UTF-8, so the two spellings of a name
// differ in bytes.
const char kAwkwardCourses[] =
    BOM u8"學院,系所類別,系所,課程名稱,課號,年度,學期,授課教師,授課教師在列\r\n"
    u8"\"A, B 學院\",學系,\"\"\"引號\"\"學系\",\"功課, 一\",\"C\"\"1\",93,-1,許功,是\r\n"
    u8"\"A, B 學院\",學系,\"\"\"引號\"\"學系\",無人,C2,94,2,不在,否\r\n";

// One row for each listed teacher with the number of courses. " 空白 " has none and still gets its
// row, quoted to keep the blanks at its edges. 不在 is named by a course but not listed, and so has
// no row.
const char kAwkwardTeachers[] =
    BOM u8"學院,系所類別,系所,教師,授課數\r\n"
    u8"\"A, B 學院\",學系,\"\"\"引號\"\"學系\",許功,1\r\n"
    u8"\"A, B 學院\",學系,\"\"\"引號\"\"學系\",\" 空白 \",0\r\n";

TEST(Check, CountsAndNamesTheCoursesWithoutATeacher) {
  auto school = load(kCampus);
  ASSERT_NE(school, nullptr);
  std::ostringstream out;
  printCheck(*school, out);
  EXPECT_EQ(out.str(),
            "vemo2.txt: 2 colleges, 6 units, 11 teachers, 8 courses; 1 course names a teacher "
            "who is not listed\n"
            "  光電研究所: 非常非常長的課程名稱 (VERYLONGCODE1), taught by 很長的教師名字\n");
  // A college without departments or institutes. With no courses at all, the sentence that every
  // course names a listed teacher still holds, and each count takes its own singular or plural: 1
  // college, 0 units.
  auto empty = load("S\n1\nC\n0\n0\n");
  std::ostringstream none;
  printCheck(*empty, none);
  EXPECT_EQ(none.str(),
            "vemo2.txt: 1 college, 0 units, 0 teachers, 0 courses; every course names a listed "
            "teacher\n");
}

// Names that a spreadsheet would run as formulas, one for each character that starts one (a
// tab or a CR as well), one with quotes in it; negative numbers stay numbers.
const char kFormulas[] =
    "S\n1\n=學院\n1\n+學系\n2\n-老師\n@老師\n3\n"
    "=HYPERLINK(\"http://x/?d=\"&A2,\"按\")\n\tC1\n-5\n-1\n-老師\n"
    "\r=課\n@C2\n93\n1\n@老師\n"
    "普通\nC3\n94\n2\n+1\n0\n";

// An apostrophe goes before a text that starts with one of those characters, so that a spreadsheet
// takes it as text. It is added inside the quotes where the field needs them, as with the
// HYPERLINK name. The year -5 and the semester -1 are numbers and stay as they are, while the
// teacher +1 is a name and gets the apostrophe.
const char kFormulaCourses[] =
    BOM u8"學院,系所類別,系所,課程名稱,課號,年度,學期,授課教師,授課教師在列\r\n"
    u8"'=學院,學系,'+學系,\"'=HYPERLINK(\"\"http://x/?d=\"\"&A2,\"\"按\"\")\",'\tC1,-5,-1,'-老師,是\r\n"
    u8"'=學院,學系,'+學系,\"'\r=課\",'@C2,93,1,'@老師,是\r\n"
    u8"'=學院,學系,'+學系,普通,C3,94,2,'+1,否\r\n";

// The teacher +1 has no row because no unit lists that name; the two who are listed have one
// course each.
const char kFormulaTeachers[] =
    BOM u8"學院,系所類別,系所,教師,授課數\r\n"
    u8"'=學院,學系,'+學系,'-老師,1\r\n"
    u8"'=學院,學系,'+學系,'@老師,1\r\n";

TEST(Export, QuotesWhereNeededAndNeverAFormula) {
  struct Case {
    const char* file;
    const char* courses;
    const char* teachers;
  };
  // Both exports are made from one loaded school, each into its own stream, so the second also
  // shows that the first left the school usable.
  for (const Case& c : {Case{kAwkward, kAwkwardCourses, kAwkwardTeachers},
                        Case{kFormulas, kFormulaCourses, kFormulaTeachers}}) {
    auto school = load(c.file);
    ASSERT_NE(school, nullptr);
    std::ostringstream courses, teachers;
    std::string failure;
    ASSERT_TRUE(exportCourses(*school, courses, failure)) << failure;
    EXPECT_EQ(courses.str(), c.courses);
    ASSERT_TRUE(exportTeachers(*school, teachers, failure)) << failure;
    EXPECT_EQ(teachers.str(), c.teachers);
  }
}

struct NotBig5 {
  const char* name;
  const char* file;
  const char* failure;
  bool inCourses;  // else in the teachers' export
};

// Each file must load, since these bytes are refused only at the export. The message gives the
// place of the name by counting from 1 within its parent, departments and institutes apart, so a
// maintainer who changes the walk over the school must keep both counts.
TEST(Export, RefusesTextThatIsNotBig5) {
  const NotBig5 cases[] = {
      {"college name", "S\n1\nC\xa4\x30\n1\nD\n0\n1\nN\nK\n1\n1\nT\n0\n",
       "the name of college 1 is not Big5", true},
      {"unit name", "S\n1\nC\n0\n1\nI\xa4\n0\n1\nN\nK\n1\n1\nT\n",
       "the name of institute 1 of college 1 is not Big5", true},
      {"course name", "S\n1\nC\n1\nD\n0\n2\nN\nK\n1\n1\nT\nN\xa4\nK\n1\n1\nT\n0\n",
       "the name of course 2 of department 1 of college 1 is not Big5", true},
      {"code", "S\n1\nC\n1\nD\n0\n1\nN\n\xa4\x30\n1\n1\nT\n0\n",
       "the code of course 1 of department 1 of college 1 is not Big5", true},
      {"course's teacher", "S\n1\nC\n1\nD\n0\n1\nN\nK\n1\n1\n\xfe\n0\n",
       "the teacher's name of course 1 of department 1 of college 1 is not Big5", true},
      {"teacher", "S\n2\nC\n0\n0\nC2\n1\nD\n2\nT\n\xa4\n0\n0\n",
       "the name of teacher 2 of department 1 of college 2 is not Big5", false},
      // A control byte is a command to whatever shows the cell; a tab is a character there.
      {"escape in a course name", "S\n1\nC\n1\nD\n0\n1\nN\x1b]0;x\x07\nK\n1\n1\nT\n0\n",
       "the name of course 1 of department 1 of college 1 holds a control byte", true},
      {"SOH in a teacher", "S\n1\nC\n1\nD\n1\nT\t\x01\n0\n0\n",
       "the name of teacher 1 of department 1 of college 1 holds a control byte", false},
      {"DEL in a code", "S\n1\nC\n1\nD\n0\n1\nN\nK\x7f\n1\n1\nT\n0\n",
       "the code of course 1 of department 1 of college 1 holds a control byte", true},
  };
  for (const NotBig5& c : cases) {
    auto school = load(c.file);
    ASSERT_NE(school, nullptr) << c.name;
    std::ostringstream csv;
    std::string failure;
    // Each case uses the export that writes the bad field: the teachers' export for a listed
    // teacher's name, the courses' export for the other fields.
    const bool exported =
        c.inCourses ? exportCourses(*school, csv, failure) : exportTeachers(*school, csv, failure);
    EXPECT_FALSE(exported) << c.name;
    EXPECT_EQ(failure, c.failure) << c.name;
    // Nothing may be written before the whole list is known to be good. In the case of course 2,
    // the first course is fine, and even its row and the header must not appear.
    EXPECT_TRUE(csv.str().empty()) << c.name;
  }
}

// The exit status tells the outcomes apart: 0 for success, 2 for a command line that is not
// understood. Status 1 is left for trouble with the list itself, as the later tests show. None of
// these runs needs a list, so the folder stays empty throughout.
TEST(Options, HelpAndUnknownOptions) {
  ProgramRun folder;
  const Ran help = folder.runWithOptions({"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 can match only at the very start, so a result of 0 means that the help
  // begins with this text.
  EXPECT_EQ(lineEndsFolded(help.out).rfind(
                "Usage: courses [LIST] [--check | --edit | --export courses", 0),
            0u);
  EXPECT_NE(lineEndsFolded(help.out).find("  --edit              correct the list in an editor"),
            std::string::npos);
  EXPECT_NE(lineEndsFolded(help.out).find("  8. add a teacher to a department or institute\n"),
            std::string::npos);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(folder.runWithOptions({"-h"}).out, help.out);
  const Ran version = folder.runWithOptions({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(lineEndsFolded(version.out), "courses " COURSES_VERSION "\n");
  const std::string exportTakes =
      "courses: --export takes courses, teachers or html: --export courses, --export teachers, "
      "--export html; see courses --help\n";
  // A surplus word is reported by the first one only, so "--check extra more" names extra, while
  // an unknown option is shown with all the words after it. The word after --export is matched
  // with its case: Courses and HTML are refused.
  const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
      {{"--bogus"}, "courses: unknown option --bogus; see courses --help\n"},
      {{"--check", "--check"},
       "courses: --check takes no word after it, and was given --check; see courses --help\n"},
      {{"--check", "extra", "more"},
       "courses: --check takes no word after it, and was given extra; see courses --help\n"},
      {{"--edit", "vemo2.txt"},
       "courses: --edit takes no word after it, and was given vemo2.txt; see courses --help\n"},
      {{"--version", "2"},
       "courses: --version takes no word after it, and was given 2; see courses --help\n"},
      {{"--restore"},
       "courses: --restore takes the number of a version: courses --restore N, where 1 is the "
       "newest (courses --history lists them)\n"},
      {{"--restore", "1", "2"},
       "courses: --restore takes the number of a version: courses --restore N, where 1 is the "
       "newest (courses --history lists them)\n"},
      {{"--history", "1", "2"},
       "courses: --history takes at most the number of a version: courses --history, or courses "
       "--history N\n"},
      {{"--bogus", "--check"}, "courses: unknown option --bogus --check; see courses --help\n"},
      {{"--export"}, exportTakes},
      {{"--export", "rooms"}, exportTakes},
      {{"--export", "Courses"}, exportTakes},
      {{"--export", "HTML"}, exportTakes},
      {{"--find"},
       "courses: --find takes one word or more: courses --find WORD...; see courses --help\n"},
      {{"--find", "x", ""},
       "courses: --find takes words that are not empty: courses --find WORD...; see courses "
       "--help\n"},
  };
  for (const auto& [options, message] : refused) {
    const Ran ran = folder.runWithOptions(options);
    EXPECT_EQ(ran.status, 2) << message;
    EXPECT_EQ(ran.out, "") << message;
    EXPECT_EQ(ran.err, message);
  }
  // Not one of the runs above, refused or not, may leave a file behind.
  EXPECT_TRUE(folder.listing().empty());
}

TEST(Options, CheckTheSampleAndAMissingFile) {
  ProgramRun folder;
  // A missing list is a failure of the check: the message goes to the error output, the standard
  // output stays empty, and no new list is made in its place.
  const Ran missing = folder.runWithOptions({"--check"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            "Cannot open vemo2.txt!!\nA list in another folder opens with courses FOLDER (or the "
            "folder dropped on the program); see courses --help\n");
  EXPECT_TRUE(folder.listing().empty());

  folder.writeFile("vemo2.txt", sampleUniversity());
  const Ran sample = folder.runWithOptions({"--check"});
  // A remark alone leaves the status at 0, so a script that tests the status is not stopped by a
  // name listed twice.
  EXPECT_EQ(sample.status, 0);
  EXPECT_EQ(lineEndsFolded(sample.out),
            "vemo2.txt: 3 colleges, 10 units, 17 teachers, 40 courses; every course names a "
            "listed teacher\n"
            "vemo2.txt: 1 remark (not findings: each may be meant)\n"
            "  line 74: teacher 陳建國 is listed again (first on line 9): every course of that "
            "name goes to the first\n");
  // --check only reads: the list must hold the same bytes afterwards.
  EXPECT_EQ(folder.readRawFile("vemo2.txt"), sampleUniversity());
}

// A report is for a person: in a UTF-8 locale it is UTF-8 through a pipe too; in any other,
// the C locale included, Big5 as the list is.
TEST(Options, ReportsFollowTheLocaleWhereverTheyGo) {
  if (windowsProgram()) GTEST_SKIP() << "a POSIX locale";
  ProgramRun run;
  run.writeFile("vemo2.txt", kCampus);
  const std::string big5 =
      "vemo2.txt: 2 colleges, 6 units, 11 teachers, 8 courses; 1 course names a teacher who is "
      "not listed\n"
      "  line 41: 光電研究所: 非常非常長的課程名稱 (VERYLONGCODE1), taught by 很長的教師名字\n";
  // Only the start of the output is compared, up to the end of the first finding, so remarks that
  // may follow do not matter here. The line ends need no folding because Windows has been left out
  // above.
  const Ran inC = run.runWithOptions({"--check"});
  EXPECT_EQ(inC.out.substr(0, big5.size()), big5);
  // The locale stays set for the later runs of this object, so the export at the end runs under
  // C.UTF-8 too.
  run.useLocale("C.UTF-8");
  const Ran utf8 = run.runWithOptions({"--check"});
  const std::string inUtf8 =
      u8"vemo2.txt: 2 colleges, 6 units, 11 teachers, 8 courses; 1 course names a teacher who "
      u8"is not listed\n"
      u8"  line 41: 光電研究所: 非常非常長的課程名稱 (VERYLONGCODE1), taught by 很長的教師名字\n";
  EXPECT_EQ(utf8.out.substr(0, inUtf8.size()), inUtf8);
  EXPECT_EQ(utf8.status, 1);
  // The export stays UTF-8 as it is, in any locale.
  EXPECT_EQ(run.runWithOptions({"--export", "teachers"}).out.substr(0, 3), "\xEF\xBB\xBF");
}

// What the next save would change unasked is a finding; what looks like a slip but may be meant
// is a remark, after the findings, and fails no check.
TEST(Options, CheckTellsTextAfterNumbersAndRemarks) {
  const std::string list = kOneCollege;
  const auto with = [&](const std::string& from, const std::string& to) {
    std::string text = list;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // None of the edits below changes a count or leaves a course without its teacher, so each report
  // opens with this same line.
  const std::string sizes =
      "vemo2.txt: 1 college, 2 units, 3 teachers, 2 courses; every course names a listed "
      "teacher\n";
  const std::string dropped =
      "vemo2.txt: 1 line holds text after its number, which the loader passes over and the "
      "next save drops\n";
  const std::string remark = "vemo2.txt: 1 remark (not findings: each may be meant)\n";
  struct Case {
    const char* name;
    std::string file;
    std::string told;  // after the sizes
    int status;
  };
  const std::vector<Case> cases = {
      {"a year written 11a", with("112\n", "11a\n"),
       dropped + "  line 12: read as 11; the next save drops \"a\"\n", 1},
      {"a semester with a remark", with("112\n1\n", "112\n1 (上)\n"),
       dropped + "  line 13: read as 1; the next save drops \"(上)\"\n", 1},
      {"a year 112.5", with("PHYS2001\n112\n", "PHYS2001\n112.5\n"),
       dropped + "  line 17: read as 112; the next save drops \".5\"\n", 1},
      {"blanks after a number only", with("PHYS2001\n112\n", "PHYS2001\n112 \t\r\n"), "", 0},
      {"blanks at a name's end", with("陳建國\n", "陳建國 \n"),
       remark + "  line 23: the name of teacher 1 of institute 1 of college 1 has blanks at its "
                "ends: \"陳建國 \" (a lookup finds it only typed so)\n",
       0},
      {"a teacher's name twice", with("陳建國\n", "王大明\n"),
       remark + "  line 23: teacher 王大明 is listed again (first on line 7): every course of that "
                "name goes to the first\n",
       0},
      {"one offering twice in a unit", with("PHYS2001\n112\n2\n", "PHYS1001\n112\n1\n"),
       remark +
           "  line 16: course PHYS1001 of year 112, semester 1 is in department 1 of college 1 "
           "twice (first on line 11)\n",
       0},
      {"a finding and a remark", with("陳建國\n0", "陳建國 \n0 x"),
       "vemo2.txt: 1 line holds text after its number, which the loader passes over and the "
       "next save drops\n  line 24: read as 0; the next save drops \"x\"\n" +
           remark +
           "  line 23: the name of teacher 1 of institute 1 of college 1 has blanks at its "
           "ends: \"陳建國 \" (a lookup finds it only typed so)\n",
       1},
  };
  ProgramRun run;
  for (const Case& c : cases) {
    // The one folder serves all cases, each writing over the list of the case before.
    run.writeFile("vemo2.txt", c.file);
    const Ran checked = run.runWithOptions({"--check"});
    EXPECT_EQ(lineEndsFolded(checked.out), sizes + c.told) << c.name;
    EXPECT_EQ(checked.status, c.status) << c.name;
    EXPECT_EQ(checked.err, "") << c.name;
  }
}

TEST(Options, CheckReportsEachMalformedFileAsTheDialogueDoes) {
  ProgramRun folder;
  // The sizes are not printed for a list that does not load, so the standard output is empty and
  // the reason goes to the error output after a fixed opening. The file keeps its bytes, however
  // malformed.
  for (const Malformed& c : kMalformed) {
    folder.writeFile("vemo2.txt", c.file);
    const Ran ran = folder.runWithOptions({"--check"});
    EXPECT_EQ(ran.status, 1) << c.name;
    EXPECT_EQ(ran.out, "") << c.name;
    EXPECT_EQ(ran.err, std::string("Cannot read vemo2.txt: ") + c.failure + "\n") << c.name;
    EXPECT_EQ(folder.readRawFile("vemo2.txt"), c.file) << c.name;
  }
}

TEST(Options, CheckReportsEveryFindingAndFailsOnAny) {
  struct Case {
    const char* name;
    std::string file;
    std::string printed;
    int status;
  };
  const std::string oneTeacher = "vemo2.txt: 1 college, 1 unit, 1 teacher, ";
  const std::vector<Case> cases = {
      {"nothing to report", "S\n1\nC\n1\nD\n1\nT\n1\nN\nK\n93\n1\nT\n0\n",
       oneTeacher + "1 course; every course names a listed teacher\n", 0},
      {"a course whose teacher is not listed", "S\n1\nC\n1\nD\n1\nT\n1\nN\nK\n93\n1\nX\n0\n",
       oneTeacher +
           "1 course; 1 course names a teacher who is not listed\n  line 13: D: N (K), taught by "
           "X\n",
       1},
      {"half a character", "S\n1\nC\n1\nD\n1\nT\xa4\n0\n0\n",
       oneTeacher +
           "0 courses; every course names a listed teacher\n"
           "vemo2.txt: 1 name is not text that can be shown\n"
           "  line 7: the name of teacher 1 of department 1 of college 1 is not whole Big5 "
           "characters\n",
       1},
      {"control bytes", "S\n1\nC\x80\n0\n1\nI\n1\nT\n1\nN\nK\x1b[2J\n93\n1\nT\t\xff\n",
       oneTeacher +
           "1 course; 1 course names a teacher who is not listed\n  line 14: I: N (K\x1b[2J), "
           "taught by "
           "T\t\xff\n"
           "vemo2.txt: 3 names are not text that can be shown\n"
           "  line 3: the name of college 1 holds a control byte\n"
           "  line 11: the code of course 1 of institute 1 of college 1 holds a control byte\n"
           "  line 14: the teacher's name of course 1 of institute 1 of college 1 is not whole "
           "Big5 characters and holds a control byte\n",
       1},
      // Saved in UTF-8 by mistake: one finding for the file, with how to turn it back.
      {"a list in UTF-8", u8"S\n1\n理學院\n1\n物理學系\n1\nT\n1\nN\nK\n93\n1\nT\n0\n",
       oneTeacher +
           "1 course; every course names a listed teacher\n"
           "vemo2.txt: the list is saved in UTF-8, not Big5 (2 names are not Big5); to turn it "
           "back: iconv -f UTF-8 -t CP950 vemo2.txt > vemo2.txt.big5 && mv vemo2.txt.big5 "
           "vemo2.txt\n",
       1},
      {"UTF-8 beside a byte that is neither", u8"S\n1\n理學院\n1\n物理\xff\n1\nT\n0\n0\n",
       "vemo2.txt: 1 college, 1 unit, 1 teacher, 0 courses; every course names a listed teacher\n"
       "vemo2.txt: 2 names are not text that can be shown\n"
       "  line 3: the name of college 1 is not whole Big5 characters\n"
       "  line 5: the name of department 1 of college 1 is not whole Big5 characters\n",
       1},
  };
  ProgramRun folder;
  for (const Case& c : cases) {
    folder.writeFile("vemo2.txt", c.file);
    const Ran ran = folder.runWithOptions({"--check"});
    EXPECT_EQ(lineEndsFolded(ran.out), c.printed) << c.name;
    EXPECT_EQ(ran.err, "") << c.name;
    // Any one finding, of whichever kind, makes the status 1; only the first case, with nothing to
    // report, gives 0.
    EXPECT_EQ(ran.status, c.status) << c.name;
  }
}

// A line longer than any name is reported at once, wherever it stands, and so is a list that
// needs more memory than the program may have: never an abort.
TEST(Options, AnEndlessLineAndTooLittleMemoryAreReported) {
  if (underValgrind()) GTEST_SKIP() << "64 MiB under memcheck take too long";
  // 65 MiB is 68157440 bytes, just over the 64 MiB that a line may have.
  const std::string endless(size_t{65} << 20, 'x');
  ProgramRun folder;
  // The first file has the long line where a name is read. The second has it after the number 1
  // and without a line end, so the limit must also hold for the part of a line that is only passed
  // over.
  for (const auto& [file, failure] : std::vector<std::pair<std::string, std::string>>{
           {endless + "\n1\n", "line 1: the line is longer than 64 MiB"},
           {"S\n1 " + endless, "line 2: the line is longer than 64 MiB"}}) {
    folder.writeFile("vemo2.txt", file);
    const Ran ran = folder.runWithOptions({"--check"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "Cannot read vemo2.txt: " + failure + "\n");
  }
#ifndef COURSES_SANITIZED
  if (windowsProgram()) return;  // Wine takes more room than the limit
  std::string large = "S\n1\nC\n1\nD\n1\nT\n200000\n";
  // 200000 courses make a file of about 4.5 MB, well under the limit set below, so it is the
  // loaded list and not the size of the file alone that uses up the memory.
  for (int k = 0; k < 200000; ++k) large += "course " + std::to_string(k) + "\nC\n93\n1\nT\n";
  large += "0\n";
  folder.writeFile("vemo2.txt", large);
  // 24 MiB for each run that follows; the folder and its list stay as they are.
  folder.limitMemory(24 << 20);
  for (const char* option : {"--check", "--export"}) {
    std::vector<std::string> options = {option};
    // --export needs its word, or the run would end with status 2 before it opened the list.
    if (std::string(option) == "--export") options.push_back("courses");
    const Ran ran = folder.runWithOptions(options);
    EXPECT_EQ(ran.status, 1) << option;
    EXPECT_EQ(ran.err, "courses: out of memory; vemo2.txt is as it was\n") << option;
  }
  // The message promises that the list is as it was, and this holds it to that.
  EXPECT_EQ(folder.readRawFile("vemo2.txt"), large);
#endif
}

// Memory that runs out while the second college is read, after the first was made, in every
// mode that loads the list: the first college's records go while their memory is still there.
TEST(Options, MemoryThatRunsOutMidwayThroughTheListIsReported) {
#ifdef COURSES_SANITIZED
  GTEST_SKIP() << "the sanitizers' shadow memory takes more room than the limit";
#else
  if (underValgrind() || windowsProgram()) GTEST_SKIP() << "takes more room than the limit";
  // The second college's name is 60 MiB, under the limit of 64 MiB for a line, so the run fails
  // for want of memory and not for the length. The 100 MiB allowed below have room for one such
  // name but not for two.
  const std::string list =
      "S\n2\nC\n1\nD\n1\nT\n0\n0\n" + std::string(size_t{60} << 20, 'x') + "\n1\nD\n1\nT\n0\n0\n";
  ProgramRun folder;
  folder.writeFile("vemo2.txt", list);
  folder.limitMemory(100 << 20);
  // The empty list of options is the menu itself. It and --edit can change the list, so they too
  // must stop at the failed load, with the same message and status as the modes that only read.
  for (const std::vector<std::string>& options : std::vector<std::vector<std::string>>{
           {}, {"--check"}, {"--export", "courses"}, {"--edit"}}) {
    const std::string mode = options.empty() ? "the menu" : options[0];
    const Ran ran = folder.runWithOptions(options);
    EXPECT_EQ(ran.status, 1) << mode;
    EXPECT_EQ(ran.err, "courses: out of memory; vemo2.txt is as it was\n") << mode;
  }
  // Compared in full, because a mode that saved what it had read so far would leave only the first
  // college.
  EXPECT_EQ(folder.readRawFile("vemo2.txt"), list);
#endif
}

TEST(Options, ExportGivesTheSameBytesEachTimeAndRefusesWhatIsNotBig5) {
  ProgramRun folder;
  folder.writeFile("vemo2.txt", kAwkward);
  for (const char* what : {"courses", "teachers"}) {
    const Ran first = folder.runWithOptions({"--export", what});
    const Ran second = folder.runWithOptions({"--export", what});
    EXPECT_EQ(first.status, 0) << first.err;
    // The bytes are compared without folding the line ends: the CR LF after each row and the mark
    // at the start belong to the format, on every platform.
    EXPECT_EQ(first.out, std::string(what) == "courses" ? kAwkwardCourses : kAwkwardTeachers);
    EXPECT_EQ(second.out, first.out);
    EXPECT_EQ(first.err, "");
  }
  EXPECT_EQ(folder.readRawFile("vemo2.txt"), kAwkward);
  // The export goes to the standard output alone, so the folder holds nothing but the list.
  EXPECT_EQ(folder.listing(), std::vector<std::string>{"vemo2.txt"});

  // The code of the only course is a lead byte followed by 0x30, which cannot be the second byte
  // of a Big5 character.
  folder.writeFile("vemo2.txt", "S\n1\nC\n1\nD\n0\n1\nN\n\xa4\x30\n1\n1\nT\n0\n");
  const Ran refused = folder.runWithOptions({"--export", "courses"});
  EXPECT_EQ(refused.status, 1);
  // With the output sent to a file, a refused export leaves that file empty and not cut off in the
  // middle.
  EXPECT_EQ(refused.out, "");
  // The program puts its own opening before the failure text that exportCourses gives, so a change
  // to that wording shows both here and in RefusesTextThatIsNotBig5.
  EXPECT_EQ(refused.err,
            "Cannot export vemo2.txt: the code of course 1 of department 1 of college 1 is not "
            "Big5\n");
}

}  // namespace
