// Loading the data file, linking courses to teachers, and writing it back.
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

// Each list in the file stands after its count, and a course takes five lines, the last of them
// its teacher's name. Optical Design belongs to the institute but names Ash, who is listed only in
// the department, so the link has to cross units.
const char kNorthHill[] =
    "North Hill University\n1\nCollege of Science\n1\nDepartment of Physics\n2\nAsh\nBirch\n"
    "1\nMechanics\nP101\n93\n1\nAsh\n1\nInstitute of Optics\n1\nCedar\n2\nLaser Physics\nO501\n"
    "93\n2\nCedar\nOptical Design\nO502\n93\n2\nAsh\n";

// Joins name and code, as in "Mechanics P101", and keeps the order of the courses, so a comparison
// also checks the order in which they were linked.
std::vector<std::string> namesOf(const std::vector<Course*>& courses) {
  std::vector<std::string> names;
  for (const Course* course : courses)
    names.push_back(std::string(course->name) + " " + std::string(course->code));
  return names;
}

TEST(LoadSave, SavedFilesComeBackByteForByte) {
  for (const std::string& file :
       {std::string(kNorthHill), std::string(kCampus), sampleUniversity()}) {
    auto school = load(file);
    ASSERT_NE(school, nullptr);
    EXPECT_EQ(saved(*school), file);
  }
  // Makes sure that the round trip above ran on a sample of some size.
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
  // Ash's courses come in file order, the department's before the institute's.
  EXPECT_EQ(namesOf(registry[0]->courses),
            (std::vector<std::string>{"Mechanics P101", "Optical Design O502"}));
  EXPECT_TRUE(registry[1]->courses.empty());
  EXPECT_EQ(namesOf(registry[2]->courses), (std::vector<std::string>{"Laser Physics O501"}));
}

// The school's name alone takes 3 MiB, and its CR must go although it stands so far from the
// line's start. The course names then run from 0 to 36 bytes in turn, so the records keep shifting
// against any fixed block size. Course 38, for example, has the name "x", the code 38 and the
// number 38.
TEST(LoadSave, LinesLongerThanTheReadBufferAndAcrossItsEdges) {
  const std::string head = "\n1\nC\n1\nD\n1\nT\n40000\n";
  std::string file = std::string(3 << 20, 'N') + "\r" + head;
  std::string expected = std::string(3 << 20, 'N') + head;
  for (int i = 0; i < 40000; ++i) {
    const std::string start =
        std::string(i % 37, 'x') + "\n" + std::to_string(i) + "\n" + std::to_string(i % 200) + "\n";
    // Two blank lines and a remark surround the second number, which is saved as a plain 1. The
    // expected text is therefore shorter than the input in every record.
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

// Every field of every record keeps its bytes whole, whatever their length or value: a name
// is kept with its length, which takes one more byte from 255 on.
TEST(LoadSave, NamesOfEveryLengthAndByteInEveryField) {
  // The length is given because the text holds a zero byte; without it the string would end after
  // the first letter.
  const std::string any("a\0\xff\t\x01z", 6);
  // The lengths 254, 255 and 256 stand on both sides of the point where the stored length grows.
  for (const size_t length : {size_t{1}, size_t{254}, size_t{255}, size_t{256}, size_t{70000}}) {
    std::vector<std::string> names;  // one for each field, each its own bytes
    for (char field = 'A'; field < 'A' + 9; ++field) {
      std::string name(length, field);
      // The odd bytes replace as many in the middle, so the length stays as it was. A name of one
      // byte is left alone: the replacement would make it six bytes long and all nine names the
      // same.
      if (length >= any.size()) name.replace(length / 2, any.size(), any);
      names.push_back(name);
    }
    // Eight of the nine names go into the file, and names[3] goes in twice, as the department's
    // teacher and as the teacher its course names. names[8] is left out on purpose, for the lookup
    // below that must find nothing.
    const std::string file = names[0] + "\n1\n" + names[1] + "\n1\n" + names[2] + "\n1\n" +
                             names[3] + "\n1\n" + names[4] + "\n" + names[5] + "\n93\n1\n" +
                             names[3] + "\n1\n" + names[6] + "\n1\n" + names[7] + "\n0\n";
    auto school = load(file);
    ASSERT_NE(school, nullptr) << length;
    EXPECT_EQ(saved(*school), file) << length;
    const Department& department = *school->colleges[0]->departments[0];
    EXPECT_EQ(department.courses[0]->teacher(), department.teachers[0].get()) << length;
    EXPECT_EQ(school->teacherRegistry.findFirst(names[7]),
              school->colleges[0]->institutes[0]->teachers[0].get())
        << length;
    EXPECT_EQ(school->teacherRegistry.findFirst(names[8]), nullptr) << length;
  }
}

// The teacher's name takes 40 MiB and stands in the file twice, in the list of teachers and in the
// course. The link is found only if both are read whole and compare equal.
TEST(LoadSave, ANameLargerThanAnyBlockOfMemory) {
  const std::string huge(40 << 20, '\xa5');
  const std::string file = "S\n1\nC\n1\nD\n1\n" + huge + "\n1\nN\nK\n93\n1\n" + huge + "\n0\n";
  auto school = load(file);
  ASSERT_NE(school, nullptr);
  // Compared inside EXPECT_TRUE, so that a failure does not print two texts of some 80 MiB each.
  EXPECT_TRUE(saved(*school) == file);
  const Department& department = *school->colleges[0]->departments[0];
  EXPECT_EQ(department.courses[0]->teacher(), department.teachers[0].get());
}

struct Normalised {
  const char* name;
  const char* file;
  const char* saved;
};

TEST(LoadSave, TolerantReadingSavesTheNormalForm) {
  // A negative count is read as none, so -3 is saved as 0, while a course's own number keeps its
  // sign: -2 stays -2 and 007 becomes 7. Blank lines are skipped only where a number is due; where
  // a name is due, an empty line is an empty name. CRs before a line end are dropped, but other
  // spaces in a name are kept.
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
      {"nine digits, then ten", "S\n1\nC\n0\n1\nI\n0\n1\nN\nK\n999999999\n2147483647\r\nT\n",
       "S\n1\nC\n0\n1\nI\n0\n1\nN\nK\n999999999\n2147483647\nT\n"},
      {"a number, a CR and no LF", "S\n1\nC\n0\n1\nI\n0\n1\nN\nK\n93\rx\n2\r\r\nT\n",
       "S\n1\nC\n0\n1\nI\n0\n1\nN\nK\n93\n2\nT\n"},
  };
  for (const Normalised& c : cases) {
    std::string failure;
    auto school = load(c.file, &failure);
    ASSERT_NE(school, nullptr) << c.name << ": " << failure;
    EXPECT_EQ(saved(*school), c.saved) << c.name;
  }
}

// A refused file gives no school at all, and the message has to match in full, so a change of its
// wording must be made in kMalformed too.
TEST(LoadSave, MalformedFilesAreRefusedWithTheLine) {
  for (const Malformed& c : kMalformed) {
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
  EXPECT_EQ(physics.courses[2]->teacher(), optics.teachers[1].get());

  // An unknown teacher leaves the course unlinked, and it is still saved as it was.
  const Course& orphan = *optics.courses[1];
  EXPECT_EQ(orphan.teacher(), nullptr);
  EXPECT_EQ(orphan.teacherName(), "很長的教師名字");

  // Each course names exactly the unit that owns it.
  for (const auto& college : school->colleges) {
    // Exactly one of the two owners is set: a department's course has no institute, and an
    // institute's course has no department.
    for (const auto& department : college->departments) {
      for (const auto& course : department->courses) {
        EXPECT_EQ(course->department(), department.get());
        EXPECT_EQ(course->institute(), nullptr);
      }
    }
    for (const auto& institute : college->institutes) {
      for (const auto& course : institute->courses) {
        EXPECT_EQ(course->department(), nullptr);
        EXPECT_EQ(course->institute(), institute.get());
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

// Linking while reading would leave Mechanics without a teacher, since Late comes only in the
// second college. Lasers shows that a course's own unit has no preference: its department lists a
// Twin, yet the course goes to the earlier Twin of the second college's institute.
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
  for (const Linked& c : cases) EXPECT_EQ(c.course.teacher(), c.teacher) << c.course.name;
  EXPECT_EQ(namesOf(late.courses), std::vector<std::string>{"Mechanics M1"});
  EXPECT_EQ(namesOf(firstTwin.courses), (std::vector<std::string>{"Optics O1", "Lasers L1"}));
  // The later namesake gets nothing, not even the course of its own department.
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
  for (const Teacher* teacher : school->teacherRegistry.teachers()) {
    names.emplace_back(teacher->name);
  }
  // A name that stands in several units appears once for each record, not merged. Their order
  // matters, because the first record of a name takes the courses.
  EXPECT_EQ(names,
            (std::vector<std::string>{"王大明", "李小華", "陳建國", "陳建國", "黃淑芬", "李小華",
                                      "王大明", "周雅婷", "TenLetters", "TwelveLetter", "林美玲"}));
}

}  // namespace
