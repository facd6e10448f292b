/*
 * Supplies the lists that the tests read and the helpers that drive a School inside the test
 * process. A list's text goes through a DataReader into a School, a Console feeds typed input to
 * its menu, and School::write turns the result back into text. savedAfter() chains these steps to
 * work out what a file should hold after a dialogue. The streams are all in memory, except that
 * sampleUniversity() reads the example file from disk.
 */
#include "test_support.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

#include "list/data_reader.h"
#include "text/console.h"

// The text ends at the prompt without a line end, so whatever a choice prints follows directly on
// the same line.
const char kMenu[] =
    "\n"
    "   1. 結束本程式\n"
    "   2. 查詢教師基本資料\n"
    "   3. 查詢課程基本資料\n"
    "   4. 查詢教師開授課程\n"
    "   5. 查詢系所課程\n"
    "   6. 查詢系所教師\n"
    "   7. 新增課程\n"
    "   8. 新增教師\n"
    "請選擇功能 : ";

// Every list is preceded by its count: one college, then one department with two teachers and two
// courses of five lines each (name, code, year, semester, teacher), then one institute with one
// teacher and no course.
const char kOneCollege[] =
    "北山大學\n1\n理學院\n1\n物理學系\n2\n王大明\n李小華\n2\n"
    "普通物理\nPHYS1001\n112\n1\n王大明\n"
    "古典力學\nPHYS2001\n112\n2\n李小華\n"
    "1\n光電科學研究所\n1\n陳建國\n0\n";

// The repeats and odd sizes are deliberate, and the query tests depend on their order. 物理學系 is
// both a department and an institute of 理學院, 光電研究所 is in both colleges, and some values fill or
// overrun their printed columns.
const char kCampus[] =
    "測試大學\n"
    "2\n"
    "理學院\n"
    "1\n"
    "物理學系\n"
    "3\n"
    "王大明\n"
    "李小華\n"
    "陳建國\n"
    "3\n"
    "普通物理\nPHYS101\n93\n1\n王大明\n"
    "熱力學與統計物理\nPHYS300123\n-5\n12345\n陳建國\n"
    "光學\nOPT1\n94\n2\n黃淑芬\n"
    "2\n"
    "光電研究所\n"
    "2\n"
    "陳建國\n"
    "黃淑芬\n"
    "2\n"
    "雷射物理\nOPT501\n95\n1\n陳建國\n"
    "非常非常長的課程名稱\nVERYLONGCODE1\n100000\n-1234\n很長的教師名字\n"
    "物理學系\n"
    "1\n"
    "李小華\n"
    "0\n"
    "工學院\n"
    "1\n"
    "資訊工程學系\n"
    "4\n"
    "王大明\n"
    "周雅婷\n"
    "TenLetters\n"
    "TwelveLetter\n"
    "2\n"
    "資料結構\nCS201\n93\n2\n周雅婷\n"
    "計算機概論\nCS101\n93\n1\n王大明\n"
    "2\n"
    "空研究所\n"
    "0\n"
    "0\n"
    "光電研究所\n"
    "1\n"
    "林美玲\n"
    "1\n"
    "普通物理\nCS999\n96\n1\n林美玲\n";

const std::vector<Malformed> kMalformed = {
    {"empty file", "", "line 1: expected the school name, found the end of the file"},
    {"no college count", "S\n",
     "line 2: expected the number of colleges, found the end of the file"},
    {"name only, no line end", "S",
     "line 2: expected the number of colleges, found the end of the file"},
    {"letters for a count", "S\nabc\n", "line 2: expected the number of colleges"},
    {"count after blank lines", "S\n\n\nx2\n", "line 4: expected the number of colleges"},
    {"sign apart from digits", "S\n- 2\n", "line 2: expected the number of colleges"},
    {"lone sign", "S\n+\n", "line 2: expected the number of colleges"},
    {"decimal point first", "S\n.5\n", "line 2: expected the number of colleges"},
    {"too large", "S\n2147483648\n", "line 2: expected the number of colleges"},
    {"too small", "S\n-2147483649\n", "line 2: expected the number of colleges"},
    // A last line without a line end is a line: what cannot be read there is reported there.
    {"too large, no line end", "S\n99999999999999", "line 2: expected the number of colleges"},
    {"too large, CR, no line end", "S\r\n99999999999999\r",
     "line 2: expected the number of colleges"},
    {"too large, blanks, no line end", "S\n99999999999999  ",
     "line 2: expected the number of colleges"},
    {"lone sign, no line end", "S\n-", "line 2: expected the number of colleges"},
    {"letters, no line end", "S\nabc", "line 2: expected the number of colleges"},
    {"blanks only, no line end", "S\n  ",
     "line 3: expected the number of colleges, found the end of the file"},
    {"a CR only, no line end", "S\n1\nC\n0\r",
     "line 5: expected the number of institutes, found the end of the file"},
    {"year too large, no line end", "S\n1\nC\n1\nD\n0\n1\nN\nK\n99999999999",
     "line 10: expected a year"},
    {"semester a lone sign, no line end", "S\n1\nC\n1\nD\n0\n1\nN\nK\n93\r\n+",
     "line 11: expected a semester"},
    {"count too large, CR LF", "S\r\n1\r\nC\r\n4294967296\r\n",
     "line 4: expected the number of departments"},
    {"missing college", "S\n1\n", "line 3: expected a college name, found the end of the file"},
    {"fewer blocks than counted", "S\n2\nC\n0\n0\n",
     "line 6: expected a college name, found the end of the file"},
    {"a count no file could fill", "S\n2000000000\nC\n0\n0\n",
     "line 6: expected a college name, found the end of the file"},
    {"no institute count", "S\n1\nC\n0\n",
     "line 5: expected the number of institutes, found the end of the file"},
    {"missing department", "S\n1\nC\n1\n",
     "line 5: expected a department name, found the end of the file"},
    {"missing institute", "S\n1\nC\n0\n1\n",
     "line 6: expected an institute name, found the end of the file"},
    {"missing teacher", "S\n1\nC\n1\nD\n2\nT\n",
     "line 8: expected a teacher name, found the end of the file"},
    {"no course count", "S\n1\nC\n1\nD\n0\n",
     "line 7: expected the number of courses, found the end of the file"},
    {"bad year", "S\n1\nC\n1\nD\n0\n1\nN\nK\nninety\n1\nT\n", "line 10: expected a year"},
    {"year past 32 bits, CR LF",
     "S\r\n1\r\nC\r\n1\r\nD\r\n0\r\n1\r\nN\r\nK\r\n2147483648\r\n1\r\nT\r\n",
     "line 10: expected a year"},
    {"end inside a course", "S\n1\nC\n1\nD\n0\n1\nN\nK\n93\n",
     "line 11: expected a semester, found the end of the file"},
    {"no teacher for a course", "S\n1\nC\n1\nD\n0\n1\nN\nK\n93\n1\n",
     "line 12: expected the name of a course's teacher, found the end of the file"},
};

// Binary mode keeps the line ends as they are in the file. A file that cannot be opened gives an
// empty string, which load() then rejects.
std::string sampleUniversity() {
  std::ifstream in(COURSES_EXAMPLES "/vemo2.txt", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reading happens in School's constructor, and an error stays in the reader, so ok() can be asked
// only after construction. A School built from bad text is dropped and null returned.
std::unique_ptr<School> load(const std::string& text, std::string* failure) {
  std::istringstream in(text);
  DataReader reader(in);
  auto school = std::make_unique<School>(reader);
  // Copied before the early return, so that the caller gets the reason along with the null.
  if (failure != nullptr) *failure = reader.failure();
  if (!reader.ok()) return nullptr;
  return school;
}

std::string saved(const School& school) {
  std::ostringstream out;
  school.write(out);
  return out.str();
}

// Returns everything printed while the menu answers `input`. The input must run out before the
// dialogue ends by itself, so it may not contain the choice that saves, 1.
std::string converse(School& school, const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out;
  Console console(in, out);
  // The body is empty because menu() does the work in the condition.
  while (school.menu(console) == School::Step::kGoOn) {
  }
  // A dialogue in process ends at the end of its input: a save here would write the data file
  // of the folder the tests run in.
  EXPECT_TRUE(console.atEnd()) << "an in-process dialogue saved";
  return out.str();
}

// What one round prints; the expected text of a longer dialogue is several of these joined.
std::string round(const std::string& afterChoice) { return kMenu + afterChoice; }

// Gives the end-to-end tests the content to expect in the data file. `typed` holds only the
// changes, such as "8\n", a unit and a name; the real program is given the save as a separate
// step.
std::string savedAfter(const std::string& file, const std::string& typed) {
  auto school = load(file);
  // ASSERT_NE works only in functions returning void, hence the expectation followed by a return
  // of its own.
  EXPECT_NE(school, nullptr);
  if (school == nullptr) return std::string();
  converse(*school, typed);
  return saved(*school);
}
