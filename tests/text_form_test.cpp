// The list as a person edits it: written from a school and read back into the data file's
// bytes, exactly; and every line that cannot be read reported with its number.
#include "edit/text_form.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "list/school.h"
#include "test_support.h"

namespace {

// The program's remarks, which open every text it writes.
const std::string kRemarks =
    u8"# vemo2.txt 的課程清單, 一行一個欄位: 標籤, 冒號, 一個空格, 然後是內容.\n"
    u8"# 存檔並離開編輯器, 這份文字就存回 vemo2.txt; 不改 (或清空) 則什麼都不變.\n"
    u8"# 一門課程是 課程, 課號, 年度, 學期, 授課教師 五行, 依此順序; 以 # 開頭的行不算.\n";

// The text of the data file `file`, lines ended by `lineEnd`.
std::string textOf(const std::string& file, const char* lineEnd = "\n") {
  auto school = load(file);
  std::ostringstream text;
  EXPECT_NE(school, nullptr);
  if (school != nullptr) {
    EXPECT_TRUE(TextForm::write(*school, lineEnd, text));
  }
  return text.str();
}

// The data file that `text` reads back as; the reports, one a line, when it is refused.
std::string dataFileOf(const std::string& text) {
  std::string file;
  std::vector<TextForm::Report> reports;
  switch (TextForm::read(text, file, reports)) {
    case TextForm::Outcome::kRead:
      return file;
    case TextForm::Outcome::kEmpty:
      return "(empty)";
    case TextForm::Outcome::kRefused:
      break;
    case TextForm::Outcome::kUnread:
      return "(unread)";
  }
  std::string told;
  for (const auto& report : reports) {
    told += "line " + std::to_string(report.line) + ": " + report.said() + "\n";
  }
  return told;
}

// A whole text: the school, then `records`.
std::string schoolWith(const std::string& records) { return u8"學校: 北山大學\n" + records; }

TEST(TextForm, TheWorkedExampleReadsAsItsDataFile) {
  const std::string text = kRemarks +
                           u8"學校: 北山大學\n"
                           u8"學院: 理學院\n"
                           u8"  學系: 物理學系\n"
                           u8"    教師: 王大明\n"
                           u8"    教師: 李小華\n"
                           u8"    課程: 普通物理\n"
                           u8"      課號: PHYS1001\n"
                           u8"      年度: 112\n"
                           u8"      學期: 1\n"
                           u8"      授課教師: 王大明\n"
                           u8"  研究所: 光電科學研究所\n"
                           u8"    教師: 陳建國\n";
  const std::string file =
      "北山大學\n1\n理學院\n1\n物理學系\n2\n王大明\n李小華\n1\n普通物理\nPHYS1001\n112\n1\n"
      "王大明\n1\n光電科學研究所\n1\n陳建國\n0\n";
  EXPECT_EQ(dataFileOf(text), file);
  EXPECT_EQ(textOf(file), text);
}

// Every data file whose names are Big5 comes back from its text unchanged, whatever its names
// hold and whichever line end the text has.
TEST(TextForm, AnyListComesBackByteForByte) {
  const std::string longName(300, 'L');
  const std::string files[] = {
      kCampus,
      sampleUniversity(),
      // Blanks around names, empty names, a colon and a remark mark inside, 0x5C trail bytes
      // (功, 許), a tab, 255 bytes and more, negative and large numbers.
      "  S  \n1\n C:\n1\n# D \n2\n\n\t功 許\n1\n:\n" + longName + "\n-2147483648\n2147483647\n" +
          "\t功 許\n1\n課: #1\n1\n" + std::string(255, 'x') + "\n0\n",
      "S\n0\n",
  };
  for (const std::string& file : files) {
    for (const char* lineEnd : {"\n", "\r\n"}) {
      EXPECT_EQ(dataFileOf(textOf(file, lineEnd)), file) << file.substr(0, 40);
    }
  }
}

TEST(TextForm, WhatIsNotTheListIsIgnored) {
  const std::string file = "S\n1\nC\n1\nD\n1\nT\n1\nN\nK\n93\n2\nT\n1\nI\n0\n0\n";
  const std::string reordered =
      u8"\xEF\xBB\xBF# remark\n\n \t\n學校: S\n   # indented remark\n"
      u8"學院: C\n研究所: I\n學系: D\n課程: N\n課號: K\n"
      u8"年度:  +093 \n學期:\t2\n授課教師: T\n教師: T";
  EXPECT_EQ(dataFileOf(reordered), file);
  EXPECT_EQ(dataFileOf("\r\n# only remarks\r\n  \r\n"), "(empty)");
  EXPECT_EQ(dataFileOf(""), "(empty)");
  // One blank after the colon is the label's; a second is the name's.
  EXPECT_EQ(dataFileOf(u8"學校:  two\r\n"), " two\n0\n");
  EXPECT_EQ(dataFileOf(u8"學校:\r\r\n"), "\n0\n");
}

// An LF, a CR LF and a CR alone each end a line, and a line is numbered as an editor numbers
// it, whichever end each line has: the third line here is the one at fault.
TEST(TextForm, EachKindOfLineEndEndsALine) {
  const std::string school = u8"學校: S", blank = " ", fault = u8"學院 C";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"LF", school + "\n" + blank + "\n" + fault + "\n"},
      {"CR LF", school + "\r\n" + blank + "\r\n" + fault + "\r\n"},
      {"CR", school + "\r" + blank + "\r" + fault + "\r"},
      {"none at the end", school + "\n" + blank + "\r\n" + fault},
      {"CR, then CR LF", school + "\r\r\n" + fault},
      {"LF, then CR", school + "\n\r" + fault + "\n"},
      {"CR LF, then CR at the end", school + "\r\n\r" + fault + "\r"},
      {"after a byte order mark", "\xEF\xBB\xBF" + school + "\r\r" + fault},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dataFileOf(c.text),
              "line 3: no colon: a record line is a label, a colon and the value\n")
        << c.name;
  }
  EXPECT_EQ(dataFileOf(school + "\r\r\r"), "S\n0\n");
}

struct Refused {
  const char* name;
  std::string text;
  std::string reports;
};

TEST(TextForm, EveryLineThatCannotBeReadIsToldWithItsNumber) {
  const std::string course = u8"    課程: N\n      課號: K\n      年度: 93\n      學期: 1\n";
  const Refused cases[] = {
      {"unknown label", schoolWith(u8"學員: C\n"),
       "line 2: unknown label: the labels are 學校 學院 學系 研究所 教師 課程 課號 年度 學期 "
       "授課教師\n"},
      {"no colon", schoolWith(u8"學院 C\n"),
       "line 2: no colon: a record line is a label, a colon and the value\n"},
      {"teacher before any unit", schoolWith(u8"學院: C\n  教師: T\n  學系: D\n  教師: T\n"),
       "line 3: 教師 before any 學系 or 研究所\n"},
      {"unit before any college", schoolWith(u8"研究所: I\n"), "line 2: 研究所 before any 學院\n"},
      {"no school", u8"# none\n學院: C\n學系: D\n",
       "line 2: expected 學校 (the school's name) "
       "before every other record line\n"},
      {"a second school", schoolWith(u8"學校: again\n"),
       "line 2: a second 學校: the text holds one school\n"},
      {"a stray code is one report", schoolWith(u8"學院: C\n學系: D\n課號: K\n教師: T\n教師: U\n"),
       "line 4: 課號 outside a course: a course is 課程, 課號, 年度, 學期, 授課教師, in that "
       "order\n"},
      {"a course's line missing",
       schoolWith(u8"學院: C\n學系: D\n課程: N\n課號: K\n學期: 1\n授課教師: T\n教師: T\n"),
       "line 6: expected 年度 of the course of line 4\n"},
      {"a course cut short by another record",
       schoolWith(u8"學院: C\n學系: D\n" + course + u8"教師: T\n"),
       "line 4: the course is cut short: expected 授課教師 before line 8\n"},
      {"a course cut short by the end", schoolWith(u8"學院: C\n學系: D\n" + course),
       "line 4: the course is cut short: expected 授課教師 before the end of the text\n"},
      {"numbers that are not numbers or do not fit",
       schoolWith(u8"學院: C\n學系: D\n課程: N\n課號: K\n年度: 9 3\n學期: 2147483648\n"
                  u8"授課教師: T\n課程: N\n課號: K\n年度:\n學期: -2147483649\n授課教師: T\n"
                  u8"課程: N\n課號: K\n年度: 0x10\n學期: -\n授課教師: T\n"),
       "line 6: 年度 must be a number\n"
       "line 7: 學期 does not fit: a number from -2147483648 to 2147483647\n"
       "line 11: 年度 must be a number\n"
       "line 12: 學期 does not fit: a number from -2147483648 to 2147483647\n"
       "line 16: 年度 must be a number\n"
       "line 17: 學期 must be a number\n"},
      {"characters that Big5 cannot hold, and bytes that are not UTF-8",
       schoolWith(u8"學院: 理學院😀\n  學系: 们\n    教師: ok\xff\n"),
       "line 2: column 8: a character that Big5 cannot hold\n"
       "line 3: column 7: a character that Big5 cannot hold\n"
       "line 4: column 11: bytes that are not UTF-8\n"},
      {"a name longer than the data file takes",
       schoolWith(u8"學院: " + std::string((64 << 20) + 1, 'x') + u8"\n學院: " +
                  std::string(64 << 20, 'y') + "\n"),
       "line 2: the name is longer than 64 MiB, more than the data file takes on a line\n"},
      {"every fault, not only the first",
       schoolWith(u8"教師: T\n學院: C\n學系: D\n年度: 1\nwhat\n"),
       "line 2: 教師 before any 學系 or 研究所\n"
       "line 5: 年度 outside a course: a course is 課程, 課號, 年度, 學期, 授課教師, in that "
       "order\n"
       "line 6: no colon: a record line is a label, a colon and the value\n"},
  };
  for (const Refused& c : cases) {
    EXPECT_EQ(dataFileOf(c.text), c.reports) << c.name;
  }
}

// A name with a code that Big5 holds twice would come back as the other code: no text is made.
TEST(TextForm, ANameThatWouldNotComeBackIsRefused) {
  for (const std::string name : {"\xF9\xF9", "\xFF", "\xA4"}) {
    auto school = load("S\n1\nC\n1\nD\n1\nA" + name + "\n0\n0\n");
    ASSERT_NE(school, nullptr);
    std::ostringstream text;
    EXPECT_FALSE(TextForm::write(*school, "\n", text));
  }
}

// Two lists' texts where they differ: the pieces both share at either end are left out, but
// for the context's lines, taken in whole pieces.
TEST(TextForm, TheDifferenceOfTwoListsLeavesOutWhatBothShare) {
  const auto list = [](const std::string& second) {
    return "S\n1\nC\n3\nD1\n1\nT1\n0\nD2\n1\n" + second + "\n0\nD3\n1\nT3\n0\n0\n";
  };
  const auto before = load(list("T2")), after = load(list("T9"));
  ASSERT_TRUE(before != nullptr && after != nullptr);
  const std::string lines = u8"  學系: D2\n    教師: ";
  const std::string third = u8"  學系: D3\n    教師: T3\n";
  const struct {
    size_t context;
    size_t skipped;
    std::string shared;  // the lines of shared pieces before D2's
  } cases[] = {
      {0, 7, ""},
      {1, 5, u8"  學系: D1\n    教師: T1\n"},
      {3, 4, u8"學院: C\n  學系: D1\n    教師: T1\n"},
      {100, 0, kRemarks + u8"學校: S\n學院: C\n  學系: D1\n    教師: T1\n"},
  };
  for (const auto& c : cases) {
    std::string textBefore, textAfter;
    size_t skipped = 0;
    ASSERT_TRUE(
        TextForm::writeDifference(*before, *after, c.context, textBefore, textAfter, skipped));
    const std::string end = c.context == 0 ? "" : third;
    EXPECT_EQ(textBefore, c.shared + lines + "T2\n" + end) << c.context;
    EXPECT_EQ(textAfter, c.shared + lines + "T9\n" + end) << c.context;
    EXPECT_EQ(skipped, c.skipped) << c.context;
  }
  std::string textBefore = "x", textAfter = "x";
  size_t skipped = 0;
  EXPECT_TRUE(TextForm::writeDifference(*before, *before, 3, textBefore, textAfter, skipped));
  EXPECT_EQ(textBefore + textAfter, "");
}

// A name that cannot be in the text form makes no difference of two lists, wherever it is:
// in a piece both share, left out, as much as in one where they differ.
TEST(TextForm, TheDifferenceOfTwoListsIsRefusedForANameAnywhere) {
  const std::string bad = "\xF9\xF9";  // Big5 holds it twice
  // The first unit's course is taught by `taught`, a teacher not listed unless it is `first`.
  const auto list = [](const std::string& school, const std::string& first,
                       const std::string& second, const std::string& third,
                       const std::string& taught = "X") {
    return school + "\n1\nC\n3\nD1\n1\n" + first + "\n1\nN\nK\n93\n1\n" + taught + "\nD2\n1\n" +
           second + "\n0\nD3\n1\n" + third + "\n0\n0\n";
  };
  const struct {
    const char* name;
    std::string before, after;
  } cases[] = {
      {"in the school's name", list(bad, "T1", "T2", "T3"), list(bad, "T1", "T9", "T3")},
      {"in the first unit", list("S", bad, "T2", "T3"), list("S", bad, "T9", "T3")},
      {"in the first unit, and its course's", list("S", bad, "T2", "T3", bad),
       list("S", bad, "T9", "T3", bad)},
      {"as a teacher not listed", list("S", "T1", "T2", "T3", bad),
       list("S", "T1", "T9", "T3", bad)},
      {"in the last unit", list("S", "T1", "T2", bad), list("S", "T1", "T9", bad)},
      {"where they differ, before", list("S", "T1", bad, "T3"), list("S", "T1", "T9", "T3")},
      {"where they differ, after", list("S", "T1", "T2", "T3"), list("S", "T1", bad, "T3")},
      {"in lists alike", list("S", "T1", bad, "T3"), list("S", "T1", bad, "T3")},
  };
  for (const auto& c : cases) {
    const auto before = load(c.before), after = load(c.after);
    ASSERT_TRUE(before != nullptr && after != nullptr) << c.name;
    std::string textBefore, textAfter;
    size_t skipped = 0;
    EXPECT_FALSE(TextForm::writeDifference(*before, *after, 0, textBefore, textAfter, skipped))
        << c.name;
  }
}

// A refused text goes back with its reports on top, numbered as the new text's lines; the
// reports of an earlier refusal do not pile up.
TEST(TextForm, ARefusedTextIsHandedBackWithItsReports) {
  const std::string edited = schoolWith(u8"學院 C\n");
  std::vector<TextForm::Report> reports;
  std::string file;
  ASSERT_EQ(TextForm::read(edited, file, reports), TextForm::Outcome::kRefused);
  const std::string once = TextForm::withReports(edited, reports, "list.txt", "\n");
  const std::string heading =
      u8"# !! 以下各行無法讀入, 清單沒有存檔. 修正後存檔離開, 或清空內容以放棄修改:\n";
  EXPECT_EQ(once, heading +
                      u8"# !! list.txt: line 4: no colon: a record line is a label, a colon "
                      u8"and the value\n" +
                      edited);
  reports.clear();
  const std::string again = once + u8"學員: x\n";
  ASSERT_EQ(TextForm::read(again, file, reports), TextForm::Outcome::kRefused);
  EXPECT_EQ(TextForm::withReports(again, reports, "list.txt", "\n"),
            heading +
                u8"# !! list.txt: line 5: no colon: a record line is a label, a colon and the "
                u8"value\n"
                u8"# !! list.txt: line 6: unknown label: the labels are 學校 學院 學系 研究所 "
                u8"教師 課程 課號 年度 學期 授課教師\n" +
                edited + u8"學員: x\n");
}

// Every line number of a report handed back at the text's top, those inside its words too,
// names the line as the person sees it in the new text.
TEST(TextForm, TheLinesThatAReportNamesAreThoseOfTheTextHandedBack) {
  const std::string edited = schoolWith(
      u8"學院: 理學院\n"
      u8"  學系: 物理學系\n"
      u8"    課程: 普通物理\n"
      u8"      課號: PHYS1001\n"
      u8"      年度: 112\n"
      u8"    課程: 古典力學\n"
      u8"      課號: PHYS2001\n"
      u8"      學期: 2\n");
  std::vector<TextForm::Report> reports;
  std::string file;
  ASSERT_EQ(TextForm::read(edited, file, reports), TextForm::Outcome::kRefused);
  const std::string handedBack = TextForm::withReports(edited, reports, "list.txt", "\n");
  std::vector<std::string> lines;
  for (size_t start = 0; start < handedBack.size();) {
    const size_t end = handedBack.find('\n', start);
    lines.push_back(handedBack.substr(start, end - start));
    start = end + 1;
  }
  // Each report names its own line, and maybe one more, by number: both as the text now has them.
  const std::string cutShort = u8"the course is cut short: expected 學期 before line ";
  const std::string expected = u8"expected 年度 of the course of line ";
  int checked = 0;
  for (const std::string& line : lines) {
    for (const std::string& words : {cutShort, expected}) {
      const size_t at = line.find(words);
      if (at == std::string::npos) continue;
      const long named = std::stol(line.substr(at + words.size()));
      const long own = std::stol(line.substr(line.find(": line ") + 7));
      if (words == cutShort) {
        EXPECT_EQ(lines[named - 1], u8"    課程: 古典力學") << line;
        EXPECT_EQ(lines[own - 1], u8"    課程: 普通物理") << line;
      } else {
        EXPECT_EQ(lines[named - 1], u8"    課程: 古典力學") << line;
        EXPECT_EQ(lines[own - 1], u8"      學期: 2") << line;
      }
      ++checked;
    }
  }
  EXPECT_EQ(checked, 2) << handedBack;
}

}  // namespace
