// Loading the data file, linking courses to teachers, and writing it back.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "college.h"
#include "course.h"
#include "department.h"
#include "institute.h"
#include "teacher.h"
#include "test_support.h"

namespace {

const char kNorthHill[] =
    "North Hill University\n1\nCollege of Science\n1\nDepartment of Physics\n2\nAsh\nBirch\n"
    "1\nMechanics\nP101\n93\n1\nAsh\n1\nInstitute of Optics\n1\nCedar\n2\nLaser Physics\nO501\n"
    "93\n2\nCedar\nOptical Design\nO502\n93\n2\nAsh\n";

std::vector<std::string> namesOf(const std::vector<Course*>& courses) {
  std::vector<std::string> names;
  for (const Course* course : courses) names.push_back(course->name + " " + course->code);
  return names;
}

TEST(LoadSave, SavedFilesComeBackByteForByte) {
  for (const std::string& file :
       {std::string(kNorthHill), std::string(kCampus), sampleUniversity()}) {
    auto school = load(file);
    ASSERT_NE(school, nullptr);
    EXPECT_EQ(saved(*school), file);
  }
  EXPECT_GT(sampleUniversity().size(), 1000u);
}

TEST(LoadSave, WorkedExampleLinksAcrossUnits) {
  auto school = load(kNorthHill);
  ASSERT_NE(school, nullptr);
  const auto& registry = school->teacherRegistry.teachers();
  ASSERT_EQ(registry.size(), 3u);
  EXPECT_EQ(registry[0]->name, "Ash");
  EXPECT_EQ(registry[1]->name, "Birch");
  EXPECT_EQ(registry[2]->name, "Cedar");
  EXPECT_EQ(namesOf(registry[0]->courses),
            (std::vector<std::string>{"Mechanics P101", "Optical Design O502"}));
  EXPECT_TRUE(registry[1]->courses.empty());
  EXPECT_EQ(namesOf(registry[2]->courses), (std::vector<std::string>{"Laser Physics O501"}));
}

TEST(LoadSave, LinesLongerThanTheReadBufferAndAcrossItsEdges) {
  const std::string head = "\n1\nC\n1\nD\n1\nT\n40000\n";
  std::string file = std::string(3 << 20, 'N') + "\r" + head;
  std::string expected = std::string(3 << 20, 'N') + head;
  for (int i = 0; i < 40000; ++i) {
    const std::string start =
        std::string(i % 37, 'x') + "\n" + std::to_string(i) + "\n" + std::to_string(i % 200) + "\n";
    file += start + "\n\n 1 remark\nT\n";
    expected += start + "1\nT\n";
  }
  file += "0\n";
  expected += "0\n";
  auto school = load(file);
  ASSERT_NE(school, nullptr);
  EXPECT_EQ(saved(*school), expected);
  EXPECT_EQ(school->teacherRegistry.teachers()[0]->courses.size(), 40000u);
}

struct Normalised {
  const char* name;
  const char* file;
  const char* saved;
};

TEST(LoadSave, TolerantReadingSavesTheNormalForm) {
  const Normalised cases[] = {
      {"remark after a number",
       "S\n1 college\nC\n0 departments, and more than forty-nine bytes of remark\n0\n",
       "S\n1\nC\n0\n0\n"},
      {"blank lines before numbers", "S\n\n  \n1\nC\n\n0\n\t\n0\n", "S\n1\nC\n0\n0\n"},
      {"negative count", "S\n-3\n", "S\n0\n"},
      {"CR LF line ends", "S\r\n1\r\nC\r\n0\r\n1\r\nI\r\n1\r\nT\r\n0\r\n",
       "S\n1\nC\n0\n1\nI\n1\nT\n0\n"},
      {"no final line end", "S\n1\nC\n0\n1\nI\n1\nT\n1\nN\nK\n93\n2\nT",
       "S\n1\nC\n0\n1\nI\n1\nT\n1\nN\nK\n93\n2\nT\n"},
      {"no final line end after a number", "S\n0", "S\n0\n"},
      {"signs and leading zeros", "S\n+001\nC\n00\n-0\n", "S\n1\nC\n0\n0\n"},
      {"text after the school block", "S\n0\nmore\nlines", "S\n0\n"},
      {"spaces and empty fields kept", "  S  \n1\n C\n0\n1\n I \n0\n1\nN\n\n007\n-2\n\n",
       "  S  \n1\n C\n0\n1\n I \n0\n1\nN\n\n7\n-2\n\n"},
      {"empty unit", "S\n1\nC\n1\nD\n0\n0\n0\n", "S\n1\nC\n1\nD\n0\n0\n0\n"},
      {"CRs before a line end", "S\r\r\n1\r\nC\r\r\r\n0\n0\r", "S\n1\nC\n0\n0\n"},
      {"smallest number", "S\n-2147483648\n", "S\n0\n"},
  };
  for (const Normalised& c : cases) {
    std::string failure;
    auto school = load(c.file, &failure);
    ASSERT_NE(school, nullptr) << c.name << ": " << failure;
    EXPECT_EQ(saved(*school), c.saved) << c.name;
  }
}

struct Malformed {
  const char* name;
  const char* file;
  const char* failure;
};

TEST(LoadSave, MalformedFilesAreRefusedWithTheLine) {
  const Malformed cases[] = {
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
      {"end inside a course", "S\n1\nC\n1\nD\n0\n1\nN\nK\n93\n",
       "line 11: expected a semester, found the end of the file"},
      {"no teacher for a course", "S\n1\nC\n1\nD\n0\n1\nN\nK\n93\n1\n",
       "line 12: expected the name of a course's teacher, found the end of the file"},
  };
  for (const Malformed& c : cases) {
    std::string failure;
    EXPECT_EQ(load(c.file, &failure), nullptr) << c.name;
    EXPECT_EQ(failure, c.failure) << c.name;
  }
}

TEST(Linking, FirstTeacherOfTheNameAnywhereInTheSchool) {
  auto school = load(kCampus);
  ASSERT_NE(school, nullptr);
  College& science = *school->colleges[0];
  College& engineering = *school->colleges[1];
  Department& physics = *science.departments[0];
  Institute& optics = *science.institutes[0];

  // 王大明 of the first college also gets the course that names a namesake's name elsewhere.
  Teacher& wang = *physics.teachers[0];
  EXPECT_EQ(namesOf(wang.courses),
            (std::vector<std::string>{"普通物理 PHYS101", "計算機概論 CS101"}));
  EXPECT_TRUE(engineering.departments[0]->teachers[0]->courses.empty());

  // 陳建國 stands in a department and an institute: the department's record takes every course.
  EXPECT_EQ(namesOf(physics.teachers[2]->courses),
            (std::vector<std::string>{"熱力學與統計物理 PHYS300123", "雷射物理 OPT501"}));
  EXPECT_TRUE(optics.teachers[0]->courses.empty());

  // A department's course taught by a teacher listed only in an institute.
  EXPECT_EQ(physics.courses[2]->teacher, optics.teachers[1].get());

  // An unknown teacher leaves the course unlinked, and it is still saved as it was.
  const Course& orphan = *optics.courses[1];
  EXPECT_EQ(orphan.teacher, nullptr);
  EXPECT_EQ(orphan.teacherName, "很長的教師名字");

  // Each course names exactly the unit that owns it.
  for (const auto& college : school->colleges) {
    for (const auto& department : college->departments) {
      for (const auto& course : department->courses) {
        EXPECT_EQ(course->department, department.get());
        EXPECT_EQ(course->institute, nullptr);
      }
    }
    for (const auto& institute : college->institutes) {
      for (const auto& course : institute->courses) {
        EXPECT_EQ(course->department, nullptr);
        EXPECT_EQ(course->institute, institute.get());
      }
    }
  }
}

// Courses that name teachers listed only further on in the file: Late only in a later college;
// Twin twice, both after the first course that names it, first in the institute of the
// second college, again in the department of the third.
const char kLateTeachers[] =
    "S\n3\n"
    "C1\n1\nD1\n0\n2\nMechanics\nM1\n93\n1\nLate\nOptics\nO1\n93\n2\nTwin\n0\n"
    "C2\n1\nD2\n1\nLate\n0\n1\nI2\n1\nTwin\n0\n"
    "C3\n1\nD3\n1\nTwin\n1\nLasers\nL1\n94\n1\nTwin\n0\n";

TEST(Linking, WaitsForTheWholeFile) {
  auto school = load(kLateTeachers);
  ASSERT_NE(school, nullptr);
  const Teacher& late = *school->colleges[1]->departments[0]->teachers[0];
  const Teacher& firstTwin = *school->colleges[1]->institutes[0]->teachers[0];
  const Teacher& secondTwin = *school->colleges[2]->departments[0]->teachers[0];
  struct Linked {
    const Course& course;
    const Teacher* teacher;
  };
  const Linked cases[] = {
      {*school->colleges[0]->departments[0]->courses[0], &late},
      {*school->colleges[0]->departments[0]->courses[1], &firstTwin},
      {*school->colleges[2]->departments[0]->courses[0], &firstTwin},
  };
  for (const Linked& c : cases) EXPECT_EQ(c.course.teacher, c.teacher) << c.course.name;
  EXPECT_EQ(namesOf(late.courses), std::vector<std::string>{"Mechanics M1"});
  EXPECT_EQ(namesOf(firstTwin.courses), (std::vector<std::string>{"Optics O1", "Lasers L1"}));
  EXPECT_TRUE(secondTwin.courses.empty());
  // Function 4 finds Late's course in the first college, under its own unit.
  EXPECT_EQ(converse(*school, "4\nLate\n"),
            round("請輸入教師姓名: \n" + std::string(13, ' ') + "Mechanics" + std::string(8, ' ') +
                  "M1   93    1      Late      D1\n") +
                kMenu);
}

TEST(Linking, RegistryFollowsFileOrder) {
  auto school = load(kCampus);
  ASSERT_NE(school, nullptr);
  std::vector<std::string> names;
  for (const Teacher* teacher : school->teacherRegistry.teachers()) names.push_back(teacher->name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"王大明", "李小華", "陳建國", "陳建國", "黃淑芬", "李小華",
                                      "王大明", "周雅婷", "TenLetters", "TwelveLetter", "林美玲"}));
}

}  // namespace
