#include "school.h"

#include "college.h"
#include "console.h"
#include "data_reader.h"
#include "file_replacer.h"
#include "teacher.h"

namespace {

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

const char kUnitPrompt[] = "請輸入系所名稱: ";
const char kTeacherPrompt[] = "請輸入教師姓名: ";
const char kNoUnit[] = "      沒有找到所指定的系所\n";
const char kNoTeacher[] = "      沒有找到所輸入的教師\n";
const char kNoCourse[] = "      沒有找到所指定的課程\n";

// Prints `prompt` and reads the answer. False, after printing `refusal`, when it is empty.
bool ask(Console& console, const char* prompt, const char* refusal, std::string& answer) {
  console.out() << prompt;
  answer = console.readAnswer();
  if (!answer.empty()) return true;
  console.out() << refusal;
  return false;
}

// Prints `prompt` and reads a number. False, after printing `refusal`, when none came.
bool askNumber(Console& console, const char* prompt, const char* refusal, int32_t& number) {
  console.out() << prompt;
  if (console.readNumber(number)) return true;
  console.out() << refusal;
  return false;
}

}  // namespace

School::School(DataReader& in) {
  name = in.readText("the school name");
  const int32_t collegeCount = in.readNumber("the number of colleges");
  for (int32_t i = 0; i < collegeCount && in.ok(); ++i) {
    colleges.push_back(std::make_unique<College>(in, teacherRegistry));
  }
  // Linking waits for the whole file: a course may name a teacher listed further on.
  for (const auto& college : colleges) college->linkTeachers(teacherRegistry);
}

School::~School() { destroyInOrder(colleges); }

void School::write(std::ostream& out) const {
  out << name << '\n' << colleges.size() << '\n';
  for (const auto& college : colleges) college->write(out);
}

bool School::menu(Console& console) {
  std::ostream& out = console.out();
  out << kMenu;
  int32_t choice = 0;
  if (!console.readNumber(choice)) return !console.atEnd();
  switch (choice) {
    case 1:
      return !save(out);
    case 2:
      lookUp(console, kTeacherPrompt, &School::queryTeacher);
      break;
    case 3:
      lookUpCourse(console);
      break;
    case 4:
      lookUp(console, kTeacherPrompt, &School::queryTeacherCourses);
      break;
    case 5:
      lookUp(console, kUnitPrompt, &School::queryUnitCourses);
      break;
    case 6:
      lookUp(console, kUnitPrompt, &School::queryUnitTeachers);
      break;
    case 7:
      addCourse(console);
      break;
    case 8:
      addTeacher(console);
      break;
    default:
      break;
  }
  return true;
}

void School::lookUp(Console& console, const char* prompt, Query query) const {
  std::string answer;
  if (ask(console, prompt, "未輸入資料!!\n", answer)) (this->*query)(answer, console.out());
}

void School::lookUpCourse(Console& console) const {
  console.out() << "請輸入課程名稱: ";
  const std::string courseName = console.readAnswer();
  if (!courseName.empty()) {
    queryCourseByName(courseName, console.out());
    return;
  }
  lookUp(console, "請輸入課程代碼: ", &School::queryCourseByCode);
}

bool School::save(std::ostream& out) const {
  FileReplacer file(kDataFileName);
  FileReplacer::Result result = FileReplacer::Result::kCannotCreate;
  if (file.open()) {
    write(file.stream());
    result = file.commit();
  }
  if (result == FileReplacer::Result::kCannotCreate) {
    out << "Cannot open vemo2.txt for writing!!\n";
  } else if (result == FileReplacer::Result::kCannotWrite) {
    out << "Cannot write vemo2.txt!!\n";
  }
  return result == FileReplacer::Result::kReplaced;
}

template <class Found>
bool School::anyCollege(Found found) const {
  for (const auto& college : colleges) {
    if (found(*college)) return true;
  }
  return false;
}

void School::queryTeacher(const std::string& name, std::ostream& out) const {
  if (!anyCollege([&](const College& c) { return c.queryTeacher(name, out); })) out << kNoTeacher;
}

void School::queryCourseByName(const std::string& name, std::ostream& out) const {
  if (!anyCollege([&](const College& c) { return c.queryCourseByName(name, out); })) {
    out << kNoCourse;
  }
}

void School::queryCourseByCode(const std::string& code, std::ostream& out) const {
  if (!anyCollege([&](const College& c) { return c.queryCourseByCode(code, out); })) {
    out << kNoCourse;
  }
}

void School::queryTeacherCourses(const std::string& name, std::ostream& out) const {
  if (!anyCollege([&](const College& c) { return c.queryTeacherCourses(name, out); })) {
    out << kNoTeacher;
  }
}

void School::queryUnitCourses(const std::string& name, std::ostream& out) const {
  if (!anyCollege([&](const College& c) { return c.queryUnitCourses(name, out); })) out << kNoUnit;
}

void School::queryUnitTeachers(const std::string& name, std::ostream& out) const {
  if (!anyCollege([&](const College& c) { return c.queryUnitTeachers(name, out); })) out << kNoUnit;
}

void School::addCourse(Console& console) {
  std::string unitName, courseName, code, teacherName;
  if (!ask(console, kUnitPrompt, "未輸入系所名稱資料!!\n", unitName) ||
      !ask(console, "請輸入課程名稱: ", "未輸入課程名稱資料!!\n", courseName) ||
      !ask(console, "請輸入課程代號: ", "未輸入課程代號資料!!\n", code) ||
      !ask(console, kTeacherPrompt, "未輸入教師姓名資料!!\n", teacherName)) {
    return;
  }
  Teacher* teacher = teacherRegistry.findFirst(teacherName);
  if (teacher == nullptr) {
    console.out() << "系統中無該教師資料, 請先新增教師資料!!\n";
    return;
  }
  int32_t year = 0;
  int32_t semester = 0;
  if (!askNumber(console, "請輸入開課年度: ", "開課年度資料錯誤!!\n", year) ||
      !askNumber(console, "請輸入開課學期: ", "開課學期資料錯誤!!\n", semester)) {
    return;
  }
  const auto received = [&](College& college) {
    return college.addCourseToUnit(unitName, courseName, code, teacher, year, semester);
  };
  if (!anyCollege(received)) console.out() << kNoUnit;
}

void School::addTeacher(Console& console) {
  std::string unitName, teacherName;
  if (!ask(console, kUnitPrompt, "未輸入系所名稱資料!!\n", unitName) ||
      !ask(console, kTeacherPrompt, "未輸入教師姓名資料!!\n", teacherName)) {
    return;
  }
  if (teacherRegistry.findFirst(teacherName) != nullptr) {
    console.out() << "系統中已有該教師資料!!\n";
    return;
  }
  auto teacher = std::make_unique<Teacher>(teacherName);
  Teacher* added = teacher.get();
  if (anyCollege([&](College& college) { return college.addTeacherToUnit(unitName, teacher); })) {
    teacherRegistry.append(added);
  } else {
    console.out() << kNoUnit;  // the teacher that no unit took is destroyed here
  }
}
