#include "list/school.h"

#include "base/messages.h"
#include "files/data_folder.h"
#include "list/college.h"
#include "list/course.h"
#include "list/data_reader.h"
#include "list/list_output.h"
#include "list/teacher.h"
#include "text/console.h"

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
// What ends the input at a terminal.
#ifdef _WIN32
const char kEndKeys[] = "Ctrl-Z、Enter";
#else
const char kEndKeys[] = "Ctrl-D";
#endif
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

std::unique_ptr<School> School::read(std::istream& in, std::string& failure) {
  DataReader reader(in);
  auto school = std::make_unique<School>(reader);
  if (!reader.ok()) {
    failure = reader.failure();
    return nullptr;
  }
  // Whatever follows the school block is not the list: it is never read, and the next save
  // drops it.
  school->loaded_ = reader.bytesSoFar();
  return school;
}

School::School(DataReader& in) {
  name = arena_.keep(in.readText(messages::noop("the school name")));
  const int32_t collegeCount = in.readNumber(messages::noop("the number of colleges"));
  for (int32_t i = 0; i < collegeCount && in.ok(); ++i) {
    colleges.push_back(arena_.make<College>(in, arena_, teacherRegistry));
  }
  // Linking waits for the whole file: a course may name a teacher listed further on. Once all
  // are counted, every teacher's list of courses is made at its size.
  findTeachers();
  teacherRegistry.reserveCounted();
  joinTeachers();
}

School::~School() { destroyInOrder(colleges); }

void School::joinTeachers() {
  // In order, each course's teacher asked for some courses ahead, and the end of its list a
  // few courses later, once the teacher is near.
  constexpr size_t kAhead = 16;
  Course* pending[kAhead];
  size_t count = 0;
  for (const auto& college : colleges) {
    college->forEachCourse([&](Course& course) {
      course.prefetchTeacher();
      if (count >= kAhead / 2) pending[(count - kAhead / 2) % kAhead]->prefetchTeachersList();
      if (count >= kAhead) pending[count % kAhead]->joinTeacher();
      pending[count++ % kAhead] = &course;
    });
  }
  for (size_t i = count > kAhead ? count - kAhead : 0; i < count; ++i) {
    pending[i % kAhead]->joinTeacher();
  }
}

void School::findTeachers() {
  // Each course's place in the registry's table is asked for some courses before it is looked
  // up: a million lookups then wait for memory side by side, not one after another.
  constexpr size_t kAhead = 16;
  struct Pending {
    Course* course;
    uint32_t hash;
  } pending[kAhead];
  size_t count = 0;
  const auto lookUp = [&](const Pending& next) {
    next.course->findTeacher(teacherRegistry, next.hash);
  };
  for (const auto& college : colleges) {
    college->forEachCourse([&](Course& course) {
      const uint32_t hash = TeacherRegistry::hashOf(course.teacherName());
      teacherRegistry.prefetch(hash);
      Pending& slot = pending[count++ % kAhead];
      if (count > kAhead) lookUp(slot);
      slot = {&course, hash};
    });
  }
  for (size_t i = count > kAhead ? count - kAhead : 0; i < count; ++i) lookUp(pending[i % kAhead]);
}

void School::write(ListOutput& out) const {
  out.line(name);
  out.number(static_cast<int64_t>(colleges.size()));
  for (const auto& college : colleges) college->write(out);
}

void School::write(std::ostream& out) const {
  ListOutput lines(*out.rdbuf(), "\n");
  write(lines);
  if (!lines.finish()) out.setstate(std::ios::badbit);
}

School::Step School::menu(Console& console) {
  std::ostream& out = console.out();
  out << kMenu;
  int32_t choice = 0;
  // At a terminal a Ctrl-C here, with additions not saved, warns as one end of input does.
  console.letInterruptEndInput(!additions_.empty() && !warnedAtEnd_);
  const bool read = console.readNumber(choice);
  console.letInterruptEndInput(false);
  if (!read) {
    return !console.atEnd() || warnedOfUnsaved(console) ? Step::kGoOn : Step::kEnd;
  }
  switch (choice) {
    case 1:
      return Step::kSave;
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
  return Step::kGoOn;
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

void School::keepDataFolder(std::unique_ptr<DataFolder> folder) { dataFolder_ = std::move(folder); }

bool School::warnedOfUnsaved(Console& console) {
  if (additions_.empty() || !console.typed() || warnedAtEnd_) return false;
  warnedAtEnd_ = true;
  console.out() << "\n還有 " << additions_.size() << " 筆新增的資料尚未存檔：選 1 存檔，再按一次 "
                << kEndKeys << " 則不存檔就結束。\n";
  console.readOnAfterEnd();
  return true;
}

template <class Found>
bool School::anyCollege(Found found) const {
  for (const auto& college : colleges) {
    if (found(*college)) return true;
  }
  return false;
}

void School::queryTeacher(std::string_view name, std::ostream& out) const {
  if (!anyCollege([&](const College& c) { return c.queryTeacher(name, out); })) out << kNoTeacher;
}

void School::queryCourseByName(std::string_view name, std::ostream& out) const {
  if (!anyCollege([&](const College& c) { return c.queryCourseByName(name, out); })) {
    out << kNoCourse;
  }
}

void School::queryCourseByCode(std::string_view code, std::ostream& out) const {
  if (!anyCollege([&](const College& c) { return c.queryCourseByCode(code, out); })) {
    out << kNoCourse;
  }
}

void School::queryTeacherCourses(std::string_view name, std::ostream& out) const {
  if (!anyCollege([&](const College& c) { return c.queryTeacherCourses(name, out); })) {
    out << kNoTeacher;
  }
}

void School::queryUnitCourses(std::string_view name, std::ostream& out) const {
  if (!anyCollege([&](const College& c) { return c.queryUnitCourses(name, out); })) out << kNoUnit;
}

void School::queryUnitTeachers(std::string_view name, std::ostream& out) const {
  if (!anyCollege([&](const College& c) { return c.queryUnitTeachers(name, out); })) out << kNoUnit;
}

void School::addCourse(Console& console) {
  Addition course;
  course.kind = Addition::Kind::kCourse;
  if (!ask(console, kUnitPrompt, "未輸入系所名稱資料!!\n", course.unitName) ||
      !ask(console, "請輸入課程名稱: ", "未輸入課程名稱資料!!\n", course.name) ||
      !ask(console, "請輸入課程代號: ", "未輸入課程代號資料!!\n", course.code) ||
      !ask(console, kTeacherPrompt, "未輸入教師姓名資料!!\n", course.teacherName)) {
    return;
  }
  // The teacher is checked before the year and the semester are asked for.
  if (teacherRegistry.findFirst(course.teacherName) == nullptr) {
    console.out() << "系統中無該教師資料, 請先新增教師資料!!\n";
    return;
  }
  if (!askNumber(console, "請輸入開課年度: ", "開課年度資料錯誤!!\n", course.year) ||
      !askNumber(console, "請輸入開課學期: ", "開課學期資料錯誤!!\n", course.semester)) {
    return;
  }
  if (take(course) == Addition::Outcome::kNoUnit) console.out() << kNoUnit;
}

void School::addTeacher(Console& console) {
  Addition teacher;
  teacher.kind = Addition::Kind::kTeacher;
  if (!ask(console, kUnitPrompt, "未輸入系所名稱資料!!\n", teacher.unitName) ||
      !ask(console, kTeacherPrompt, "未輸入教師姓名資料!!\n", teacher.name)) {
    return;
  }
  switch (take(teacher)) {
    case Addition::Outcome::kKnownTeacher:
      console.out() << "系統中已有該教師資料!!\n";
      break;
    case Addition::Outcome::kNoUnit:
      console.out() << kNoUnit;
      break;
    default:
      break;
  }
}

Addition::Outcome School::take(const Addition& addition) {
  const Addition::Outcome outcome =
      addition.kind == Addition::Kind::kTeacher ? takeTeacher(addition) : takeCourse(addition);
  if (outcome == Addition::Outcome::kAdded) additions_.push_back(addition);
  return outcome;
}

Addition::Outcome School::takeTeacher(const Addition& addition) {
  // A known name is refused before the unit is looked for.
  if (teacherRegistry.findFirst(addition.name) != nullptr) return Addition::Outcome::kKnownTeacher;
  Owned<Teacher> teacher = arena_.make<Teacher>(arena_.keep(addition.name));
  Teacher* added = teacher.get();
  const auto took = [&](College& college) {
    return college.addTeacherToUnit(addition.unitName, teacher);
  };
  if (!anyCollege(took)) return Addition::Outcome::kNoUnit;  // the teacher is destroyed here
  teacherRegistry.append(added);
  return Addition::Outcome::kAdded;
}

Addition::Outcome School::takeCourse(const Addition& addition) {
  Teacher* teacher = teacherRegistry.findFirst(addition.teacherName);
  if (teacher == nullptr) return Addition::Outcome::kUnknownTeacher;
  const auto received = [&](College& college) {
    return college.addCourseToUnit(addition, teacher, arena_);
  };
  return anyCollege(received) ? Addition::Outcome::kAdded : Addition::Outcome::kNoUnit;
}
