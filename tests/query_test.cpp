// The five lookups, over the small campus of test_support.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using Query = void (School::*)(std::string_view, std::ostream&) const;

// One row of a lookup table. The query is a member pointer, so that one table can mix lookups:
// Course runs queryCourseByName and queryCourseByCode side by side. The printed text is the whole
// output, blank lines included.
struct Lookup {
  const char* name;
  Query query;
  const char* key;
  const char* printed;
};

// Loads kCampus once and runs every row on that same School, each with a fresh stream so that no
// output carries over. A mismatch is reported under the row's name and the next row still runs; a
// failed load leaves only this helper, not the calling test.
void expectLookups(const Lookup* begin, const Lookup* end) {
  auto school = load(kCampus);
  ASSERT_NE(school, nullptr);
  for (const Lookup* c = begin; c != end; ++c) {
    std::ostringstream out;
    ((*school).*(c->query))(c->key, out);
    EXPECT_EQ(out.str(), c->printed) << c->name;
  }
}

// The refusals carry their indent and line end, but no blank line before or after, unlike the
// answers.
const char kNoTeacher[] = "      沒有找到所輸入的教師\n";
const char kNoCourse[] = "      沒有找到所指定的課程\n";
const char kNoUnit[] = "      沒有找到所指定的系所\n";

// Names must match exactly, and the first unit in search order answers alone. 陳建國 is listed in
// both a department and an institute of 理學院, and the department is printed; 王大明 is in both
// colleges, and the earlier one wins.
TEST(Query, Teacher) {
  const Lookup cases[] = {
      {"department hides the institute", &School::queryTeacher, "陳建國",
       "      教師姓名: 陳建國\n      學系名稱: 物理學系\n\n"},
      {"institute", &School::queryTeacher, "黃淑芬",
       "      教師姓名: 黃淑芬\n      研究所名稱: 光電研究所\n\n"},
      {"earlier college wins", &School::queryTeacher, "王大明",
       "      教師姓名: 王大明\n      學系名稱: 物理學系\n\n"},
      {"later college", &School::queryTeacher, "林美玲",
       "      教師姓名: 林美玲\n      研究所名稱: 光電研究所\n\n"},
      {"trailing blank", &School::queryTeacher, "王大明 ", kNoTeacher},
      {"prefix", &School::queryTeacher, "王大", kNoTeacher},
      {"letter case", &School::queryTeacher, "tenletters", kNoTeacher},
  };
  expectLookups(std::begin(cases), std::end(cases));
}

// 普通物理 is PHYS101 in the first college and CS999 in the second: the name finds only the first, the
// code reaches the other. A course's teacher need not be in any teacher list.
TEST(Query, Course) {
  const Lookup cases[] = {
      {"first of two names", &School::queryCourseByName, "普通物理",
       "\n      課程名稱: 普通物理\n        課號: PHYS101\n        課程年度: 93\n"
       "        課程學期: 1\n        授課教師: 王大明\n      學系名稱: 物理學系\n\n"},
      {"by code in a later college", &School::queryCourseByCode, "CS999",
       "\n      課程名稱: 普通物理\n        課號: CS999\n        課程年度: 96\n"
       "        課程學期: 1\n        授課教師: 林美玲\n      研究所名稱: 光電研究所\n\n"},
      {"negative year, unknown teacher", &School::queryCourseByName, "非常非常長的課程名稱",
       "\n      課程名稱: 非常非常長的課程名稱\n        課號: VERYLONGCODE1\n"
       "        課程年度: 100000\n        課程學期: -1234\n        授課教師: 很長的教師名字\n"
       "      研究所名稱: 光電研究所\n\n"},
      {"a code is not a name", &School::queryCourseByName, "PHYS101", kNoCourse},
      {"a name is not a code", &School::queryCourseByCode, "普通物理", kNoCourse},
  };
  expectLookups(std::begin(cases), std::end(cases));
}

// Code, year and semester are padded on the left to 10, 5 and 5 characters with nothing between
// them, so PHYS300123, -5 and 12345 print as "PHYS300123   -512345". A known teacher without
// courses gets a blank line, an unknown one the refusal.
TEST(Query, TeacherCourses) {
  const Lookup cases[] = {
      {"courses of other units and colleges", &School::queryTeacherCourses, "王大明",
       "\n"
       "              普通物理   PHYS101   93    1    王大明      物理學系\n"
       "            計算機概論     CS101   93    1    王大明      資訊工程學系\n"},
      {"department record, then institute record", &School::queryTeacherCourses, "陳建國",
       "\n"
       "      熱力學與統計物理PHYS300123   -512345    陳建國      物理學系\n"
       "              雷射物理    OPT501   95    1    陳建國      光電研究所\n"
       "\n"},
      {"only in a later college", &School::queryTeacherCourses, "林美玲",
       "\n              普通物理     CS999   96    1    林美玲      光電研究所\n"},
      {"teaches nothing", &School::queryTeacherCourses, "TenLetters", "\n"},
      {"unknown", &School::queryTeacherCourses, "nobody", kNoTeacher},
  };
  expectLookups(std::begin(cases), std::end(cases));
}

// A value wider than its field is printed whole and pushes the rest along: VERYLONGCODE1, 100000
// and -1234 run together. 光電研究所 exists in both colleges, and CS999 of the later one must not
// appear.
TEST(Query, UnitCourses) {
  const Lookup cases[] = {
      {"department hides the institute", &School::queryUnitCourses, "物理學系",
       "\n      學系名稱: 物理學系\n"
       "              普通物理   PHYS101   93    1    王大明\n"
       "      熱力學與統計物理PHYS300123   -512345    陳建國\n"
       "                  光學      OPT1   94    2    黃淑芬\n"
       "\n"},
      {"values longer than their fields", &School::queryUnitCourses, "光電研究所",
       "\n      研究所名稱: 光電研究所\n"
       "              雷射物理    OPT501   95    1    陳建國\n"
       "      非常非常長的課程名稱VERYLONGCODE1100000-1234很長的教師名字\n"
       "\n"},
      {"empty unit", &School::queryUnitCourses, "空研究所", "\n      研究所名稱: 空研究所\n\n"},
      {"a college is no unit", &School::queryUnitCourses, "理學院", kNoUnit},
      {"trailing blank", &School::queryUnitCourses, "物理學系 ", kNoUnit},
  };
  expectLookups(std::begin(cases), std::end(cases));
}

// Names are set right in a field of 10 after nine blanks: TenLetters fills it exactly and
// TwelveLetter sticks out by two.
TEST(Query, UnitTeachers) {
  const Lookup cases[] = {
      {"names shorter, equal and longer than the field", &School::queryUnitTeachers, "資訊工程學系",
       "\n      學系名稱: 資訊工程學系\n"
       "             王大明\n"
       "             周雅婷\n"
       "         TenLetters\n"
       "         TwelveLetter\n"
       "\n"},
      {"earlier college's institute", &School::queryUnitTeachers, "光電研究所",
       "\n      研究所名稱: 光電研究所\n             陳建國\n             黃淑芬\n\n"},
      {"empty unit", &School::queryUnitTeachers, "空研究所", "\n      研究所名稱: 空研究所\n\n"},
      {"the school is no unit", &School::queryUnitTeachers, "測試大學", kNoUnit},
  };
  expectLookups(std::begin(cases), std::end(cases));
}

// With no college to search, each lookup must still print its refusal. All six write to one
// stream, so the expected text follows the order of the calls.
TEST(Query, NoCollegeAtAll) {
  auto school = load("Empty\n0\n");
  ASSERT_NE(school, nullptr);
  std::ostringstream out;
  school->queryTeacher("x", out);
  school->queryCourseByName("x", out);
  school->queryCourseByCode("x", out);
  school->queryTeacherCourses("x", out);
  school->queryUnitCourses("x", out);
  school->queryUnitTeachers("x", out);
  EXPECT_EQ(out.str(),
            std::string(kNoTeacher) + kNoCourse + kNoCourse + kNoTeacher + kNoUnit + kNoUnit);
}

}  // namespace
