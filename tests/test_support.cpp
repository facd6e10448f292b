#include "test_support.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

#include "console.h"
#include "data_reader.h"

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

std::string sampleUniversity() {
  std::ifstream in(COURSES_EXAMPLES "/vemo2.txt", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::unique_ptr<School> load(const std::string& text, std::string* failure) {
  std::istringstream in(text);
  DataReader reader(in);
  auto school = std::make_unique<School>(reader);
  if (failure != nullptr) *failure = reader.failure();
  if (!reader.ok()) return nullptr;
  return school;
}

std::string saved(const School& school) {
  std::ostringstream out;
  school.write(out);
  return out.str();
}

std::string converse(School& school, const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out;
  Console console(in, out);
  while (school.menu(console)) {
  }
  // A dialogue in process ends at the end of its input: a save here would write the data file
  // of the folder the tests run in.
  EXPECT_TRUE(console.atEnd()) << "an in-process dialogue saved";
  return out.str();
}

std::string round(const std::string& afterChoice) { return kMenu + afterChoice; }
