// The menu dialogue in process: choices, answers and refusals. Saving is tested end to end.
#include <string>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// Typed conversations are run against a loaded list, and everything printed back is compared byte
// for byte with the expected text. expectDialogues takes each case in turn: it loads the list,
// hands the typed bytes to converse and names the case when the two texts differ. The expected
// texts are put together from kMenu, the prompts below and round, which is given what one function
// prints in its turn. No case depends on the one before it, so their order is free.
struct Dialogue {
  const char* name;
  std::string typed;
  std::string printed;
};

void expectDialogues(const std::string& file, const std::vector<Dialogue>& cases) {
  for (const Dialogue& c : cases) {
    // The list is loaded anew for each case. If it does not load, ASSERT_NE returns from this
    // function, so the later cases are not run either.
    auto school = load(file);
    ASSERT_NE(school, nullptr);
    EXPECT_EQ(converse(*school, c.typed), c.printed) << c.name;
  }
}

const std::string kWang = "      教師姓名: 王大明\n      學系名稱: 物理學系\n\n";
const std::string kAskTeacher = "請輸入教師姓名: ";
const std::string kAskUnit = "請輸入系所名稱: ";
// Follows an empty answer, but in the course lookup only once the name and the code are both
// empty.
const std::string kRefused = "未輸入資料!!\n";

TEST(Menu, Choices) {
  // A refused choice prints no message: the menu comes again, and the end of input then closes the
  // dialogue. So "0\n" gives the menu twice, while empty input gives it once.
  const std::string twice = std::string(kMenu) + kMenu;
  expectDialogues(
      kCampus, {
                   {"end of input ends the dialogue", "", kMenu},
                   {"zero", "0\n", twice},
                   {"nine", "9\n", twice},
                   {"minus one", "-1\n", twice},
                   {"blank lines are passed over", "\n  \n\n0\n", twice},
                   {"letters", "abc\n", twice},
                   {"letter before the digit", "x2\n", twice},
                   {"sign apart from the digit", "- 2\n", twice},
                   {"decimal point first", ".5\n", twice},
                   {"too large", "99999999999\n", twice},
                   {"long rest of the line", "0" + std::string(500, 'z') + "\n", twice},
                   {"text after the digit", "2abc\n王大明\n", round(kAskTeacher + kWang) + kMenu},
                   {"decimal fraction", "2.9\n王大明\n", round(kAskTeacher + kWang) + kMenu},
                   {"number without a line end", "2", round(kAskTeacher + kRefused) + kMenu},
                   // A last line without a line end is a line like any other.
                   {"letters without a line end", "abc", twice},
                   {"letters and a CR without a line end", "abc\r", twice},
                   {"too large without a line end", "99999999999", twice},
                   {"lone sign without a line end", "-", twice},
                   {"choice with a CR without a line end", "0\r", twice},
                   {"blanks without a line end end the dialogue", "  \t", kMenu},
                   {"answer without a line end", "2\n王大明", round(kAskTeacher + kWang) + kMenu},
                   {"answer and a CR LF", "6\r\n空研究所\n",
                    round(kAskUnit + "\n      研究所名稱: 空研究所\n\n") + kMenu},
               });
}

// Only an answer of no bytes is empty. The code is asked for only after an empty course name, so
// CS999 typed as a name finds nothing, while the same text typed as a code finds the course.
TEST(Menu, EmptyAnswersAreRefused) {
  const std::string askCourse = "請輸入課程名稱: ";
  const std::string askCode = "請輸入課程代碼: ";
  expectDialogues(
      kCampus,
      {
          {"teacher", "2\n\n", round(kAskTeacher + kRefused) + kMenu},
          {"course name and code", "3\n\n\n", round(askCourse + askCode + kRefused) + kMenu},
          {"teacher's courses", "4\n\n", round(kAskTeacher + kRefused) + kMenu},
          {"unit's courses", "5\n\n", round(kAskUnit + kRefused) + kMenu},
          {"unit's teachers", "6\n\n", round(kAskUnit + kRefused) + kMenu},
          {"end of input is an empty answer", "5\n", round(kAskUnit + kRefused) + kMenu},
          {"blanks are an answer", "2\n   \n",
           round(kAskTeacher + "      沒有找到所輸入的教師\n") + kMenu},
          {"a name never asks for the code", "3\nCS999\n",
           round(askCourse + "      沒有找到所指定的課程\n") + kMenu},
          {"no name, then a code", "3\n\nCS999\n",
           round(
               askCourse + askCode +
               "\n      課程名稱: 普通物理\n        課號: CS999\n        課程年度: 96\n"
               "        課程學期: 1\n        授課教師: 林美玲\n      研究所名稱: 光電研究所\n\n") +
               kMenu},
      });
}

TEST(Menu, LongAnswersKeepTheirFirst49Bytes) {
  const std::string name49(49, 'A');
  // Two departments whose names agree in their first 49 bytes, the second being one byte longer.
  // The 50-byte name, when typed, is cut to 49 bytes and so finds the first department.
  const std::string file = "S\n1\nC\n2\n" + name49 + "\n0\n0\n" + name49 + "B\n0\n0\n0\n";
  const std::string found = "\n      學系名稱: " + name49 + "\n\n";
  // The 60-byte answer leaves 11 bytes over, which must go with their line: left in the input,
  // they would be read as the next choice and print one more menu.
  expectDialogues(
      file, {
                {"49 bytes taken whole", "6\n" + name49 + "\n", round(kAskUnit + found) + kMenu},
                {"60 bytes: the first 49, and the next read is normal",
                 "6\n" + name49 + std::string(11, 'B') + "\n6\n" + name49 + "\n",
                 round(kAskUnit + found) + round(kAskUnit + found) + kMenu},
                {"a 50-byte name is out of reach", "6\n" + name49 + "B\n",
                 round(kAskUnit + found) + kMenu},
            });
}

TEST(Menu, LookupsFollowEachOther) {
  // TenLetters gets a lone newline as its answer, not the text for a teacher who is not found.
  expectDialogues(
      kCampus,
      {
          {"three functions in a row", "2\n王大明\n6\n空研究所\n4\nTenLetters\n",
           round(kAskTeacher + kWang) + round(kAskUnit + "\n      研究所名稱: 空研究所\n\n") +
               round(kAskTeacher + "\n") + kMenu},
      });
}

}  // namespace
