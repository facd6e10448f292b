// Adding teachers and courses through the menu, in process.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "list/college.h"
#include "list/course.h"
#include "list/department.h"
#include "list/institute.h"
#include "list/teacher.h"
#include "test_support.h"

namespace {

const std::string kAskUnit = "請輸入系所名稱: ";
const std::string kAskCourse = "請輸入課程名稱: ";
const std::string kAskCode = "請輸入課程代號: ";
const std::string kAskTeacher = "請輸入教師姓名: ";
const std::string kAskYear = "請輸入開課年度: ";
const std::string kAskSemester = "請輸入開課學期: ";
// The year and semester questions stay out, as they are asked only once the teacher is found.
const std::string kAllCourseQuestions = kAskUnit + kAskCourse + kAskCode + kAskTeacher;
const std::string kNoUnit = "      沒有找到所指定的系所\n";

// One conversation: `typed` is the whole input, menu choice included, and `printed` holds the
// questions and the message without the menus.
struct Refusal {
  const char* name;
  std::string typed;
  std::string printed;
};

// Each refused addition prints its message and leaves the saved form of the campus as it was.
void expectRefusals(const std::vector<Refusal>& cases) {
  // A school loaded anew for each case keeps a wrongly accepted addition from upsetting the next
  // one.
  for (const Refusal& c : cases) {
    auto school = load(kCampus);
    ASSERT_NE(school, nullptr);
    EXPECT_EQ(converse(*school, c.typed), round(c.printed) + kMenu) << c.name;
    // The comparison is byte for byte, so kCampus has to be written exactly as a save writes it.
    EXPECT_EQ(saved(*school), kCampus) << c.name;
    // 11 is the number of teachers kCampus loads with; the registry is a list apart from the
    // units' own, so it is checked too.
    EXPECT_EQ(school->teacherRegistry.teachers().size(), 11u) << c.name;
  }
}

// The cases fix the order of the checks: an empty answer ends the addition at once, then the name
// is looked up in the whole school, and only then the unit. So 陳建國 with the unit 不存在 is refused as
// a known teacher, not for the unit.
TEST(AddTeacher, Refusals) {
  expectRefusals({
      {"no unit", "8\n\n", kAskUnit + "未輸入系所名稱資料!!\n"},
      {"no name", "8\n物理學系\n\n", kAskUnit + kAskTeacher + "未輸入教師姓名資料!!\n"},
      {"known in another college", "8\n空研究所\n王大明\n",
       kAskUnit + kAskTeacher + "系統中已有該教師資料!!\n"},
      {"known name beats an unknown unit", "8\n不存在\n陳建國\n",
       kAskUnit + kAskTeacher + "系統中已有該教師資料!!\n"},
      {"unknown unit", "8\n不存在\n新老師\n", kAskUnit + kAskTeacher + kNoUnit},
      {"a college is no unit", "8\n理學院\n新老師\n", kAskUnit + kAskTeacher + kNoUnit},
  });
}

// Of the four additions typed, two succeed: the first has no such unit and the third repeats a
// name just added. The registry therefore grows from 11 to 13.
TEST(AddTeacher, GoesToTheFirstUnitOfTheNameAndTheRegistry) {
  auto school = load(kCampus);
  ASSERT_NE(school, nullptr);
  // The unit search fails first, so the name stays free for the second try.
  converse(*school,
           "8\n不存在\n新老師\n8\n物理學系\n新老師\n8\n物理學系\n新老師\n8\n光電研究所\n新老師 \n");
  Department& physics = *school->colleges[0]->departments[0];
  Institute& namesake = *school->colleges[0]->institutes[1];  // also named 物理學系
  Institute& optics = *school->colleges[0]->institutes[0];
  ASSERT_EQ(physics.teachers.size(), 4u);
  EXPECT_EQ(physics.teachers[3]->name, "新老師");
  // Departments are searched before institutes, so the institute of the same name gets nobody.
  EXPECT_EQ(namesake.teachers.size(), 1u);
  ASSERT_EQ(optics.teachers.size(), 3u);
  // The trailing space is kept and counts in the comparison, which is why this name is not refused
  // as already known.
  EXPECT_EQ(optics.teachers[2]->name, "新老師 ");
  const auto& registry = school->teacherRegistry.teachers();
  ASSERT_EQ(registry.size(), 13u);
  // The registry points at the very objects the units own, in the order they were added.
  EXPECT_EQ(registry[11], physics.teachers[3].get());
  EXPECT_EQ(registry[12], optics.teachers[2].get());
}

// Each of the four text answers is checked as it is given, then the teacher is looked up, then the
// year and the semester are read, and the unit is looked up last. The year 2147483648 is one more
// than a 32-bit int can hold, and "- 1" fails because a space parts the sign from its digit.
TEST(AddCourse, Refusals) {
  const std::string askNumbers = kAskYear + kAskSemester;
  expectRefusals({
      {"no unit", "7\n\n", kAskUnit + "未輸入系所名稱資料!!\n"},
      {"no course name", "7\n物理學系\n\n", kAskUnit + kAskCourse + "未輸入課程名稱資料!!\n"},
      {"no code", "7\n物理學系\n力學\n\n",
       kAskUnit + kAskCourse + kAskCode + "未輸入課程代號資料!!\n"},
      {"no teacher", "7\n物理學系\n力學\nP1\n\n", kAllCourseQuestions + "未輸入教師姓名資料!!\n"},
      {"end of input is an empty answer", "7\n物理學系\n力學\n",
       kAskUnit + kAskCourse + kAskCode + "未輸入課程代號資料!!\n"},
      {"unknown teacher, before the year and the unit", "7\n不存在\n力學\nP1\n無名氏\n",
       kAllCourseQuestions + "系統中無該教師資料, 請先新增教師資料!!\n"},
      {"unknown unit, after the year and semester", "7\n不存在\n力學\nP1\n王大明\n93\n1\n",
       kAllCourseQuestions + askNumbers + kNoUnit},
      {"bad year", "7\n物理學系\n力學\nP1\n王大明\nninety\n",
       kAllCourseQuestions + kAskYear + "開課年度資料錯誤!!\n"},
      {"year too large", "7\n物理學系\n力學\nP1\n王大明\n2147483648\n",
       kAllCourseQuestions + kAskYear + "開課年度資料錯誤!!\n"},
      {"end of input at the year", "7\n物理學系\n力學\nP1\n王大明\n\n",
       kAllCourseQuestions + kAskYear + "開課年度資料錯誤!!\n"},
      {"bad semester", "7\n物理學系\n力學\nP1\n王大明\n93\n- 1\n",
       kAllCourseQuestions + askNumbers + "開課學期資料錯誤!!\n"},
      {"bad year without a line end", "7\n物理學系\n力學\nP1\n王大明\nninety",
       kAllCourseQuestions + kAskYear + "開課年度資料錯誤!!\n"},
      {"unknown unit without a line end", "7\n不存在\n力學\nP1\n王大明\n93\n1",
       kAllCourseQuestions + askNumbers + kNoUnit},
  });
}

TEST(AddCourse, ABadYearDiscardsOnlyItsLine) {
  auto school = load(kCampus);
  ASSERT_NE(school, nullptr);
  // The empty and blank lines are skipped before x93 is refused as the year. The 0 after it is
  // then read as a menu choice, which brings up the second menu; had more than the bad line been
  // discarded, only one would follow.
  EXPECT_EQ(converse(*school, "7\n物理學系\n力學\nP1\n王大明\n\n  \nx93\n0\n"),
            round(kAllCourseQuestions + kAskYear + "開課年度資料錯誤!!\n") + kMenu + kMenu);
}

TEST(AddCourse, LinksTheCourseBothWays) {
  auto school = load(kCampus);
  ASSERT_NE(school, nullptr);
  // A teacher of the second college, a unit name that the first college's institute bears
  // first, and a year typed after blank lines with text behind it.
  EXPECT_EQ(converse(*school, "7\n光電研究所\n量子光學\nOPT777\n林美玲\n\n  \n97 apples\n-2 x\n"),
            round(kAllCourseQuestions + kAskYear + kAskSemester) + kMenu);
  // The first college's institute takes the course, although the teacher belongs to the second
  // college: a teacher may give courses outside their own unit.
  Institute& optics = *school->colleges[0]->institutes[0];
  ASSERT_EQ(optics.courses.size(), 3u);
  const Course& added = *optics.courses[2];
  EXPECT_EQ(added.name, "量子光學");
  EXPECT_EQ(added.code, "OPT777");
  // Reading stops after the number, so "97 apples" gives 97 and "-2 x" gives -2; no range is
  // imposed on the semester.
  EXPECT_EQ(added.year, 97);
  EXPECT_EQ(added.semester, -2);
  EXPECT_EQ(added.teacherName(), "林美玲");
  // A course in an institute has no department.
  EXPECT_EQ(added.department(), nullptr);
  EXPECT_EQ(added.institute(), &optics);
  Teacher& lin = *school->colleges[1]->institutes[1]->teachers[0];
  EXPECT_EQ(added.teacher(), &lin);
  // The teacher had one course before; the new one goes last and is the same object that the unit
  // owns.
  ASSERT_EQ(lin.courses.size(), 2u);
  EXPECT_EQ(lin.courses[1], &added);
}

TEST(AddCourse, DepartmentBeforeInstituteAndDuplicatesAccepted) {
  auto school = load(kCampus);
  ASSERT_NE(school, nullptr);
  converse(*school, "7\n物理學系\n普通物理\nPHYS101\n王大明\n93\n1\n");
  Department& physics = *school->colleges[0]->departments[0];
  ASSERT_EQ(physics.courses.size(), 4u);
  EXPECT_EQ(physics.courses[3]->code, "PHYS101");
  // The institute also named 物理學系 stays empty, as the department is found first.
  EXPECT_TRUE(school->colleges[0]->institutes[1]->courses.empty());
  EXPECT_EQ(physics.teachers[0]->courses.back(), physics.courses[3].get());
}

// Five rounds in one conversation: add the teacher (8), add the course (7), then find it by
// teacher (4), and list the unit's teachers (6) and its courses (5). The listings show that both
// additions can be seen before any save.
TEST(AddCourse, ATeacherAddedJustNowCanTeach) {
  auto school = load(kCampus);
  ASSERT_NE(school, nullptr);
  const std::string printed = converse(*school,
                                       "8\n空研究所\n新老師\n7\n空研究所\n新課\nNEW1\n新老師\n115\n"
                                       "9\n4\n新老師\n6\n空研究所\n5\n空研究所\n");
  EXPECT_EQ(printed,
            round(kAskUnit + kAskTeacher) + round(kAllCourseQuestions + kAskYear + kAskSemester) +
                round(kAskTeacher +
                      "\n                  新課      NEW1  115    9    新老師      空研究所\n") +
                round(kAskUnit + "\n      研究所名稱: 空研究所\n             新老師\n\n") +
                round(kAskUnit + "\n      研究所名稱: 空研究所\n"
                                 "                  新課      NEW1  115    9    新老師\n\n") +
                kMenu);
  // The next save writes both additions last in their unit, and they load back linked.
  const std::string file = saved(*school);
  // After the unit's name come the count of teachers and their names, then the count of courses
  // and five lines for each: name, code, year, semester, teacher. Ending the text with the next
  // unit's name proves that nothing else was written in between.
  EXPECT_NE(file.find("空研究所\n1\n新老師\n1\n新課\nNEW1\n115\n9\n新老師\n光電研究所\n"),
            std::string::npos);
  auto reloaded = load(file);
  ASSERT_NE(reloaded, nullptr);
  const Institute& empty = *reloaded->colleges[1]->institutes[0];
  ASSERT_EQ(empty.teachers.size(), 1u);
  // The file names a course's teacher only by text, so loading has to find the teacher's object
  // again.
  EXPECT_EQ(empty.courses[0]->teacher(), empty.teachers[0].get());
}

}  // namespace
