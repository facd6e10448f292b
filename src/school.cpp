#include "school.h"

#include <chrono>
#include <sstream>

#include "backup_folder.h"
#include "college.h"
#include "console.h"
#include "course.h"
#include "data_file.h"
#include "data_folder.h"
#include "data_reader.h"
#include "file_replacer.h"
#include "replaced_version.h"
#include "save_lock.h"
#include "teacher.h"
#include "terminal.h"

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

// One try at writing `bytes` through `file`: how it went.
FileReplacer::Result tryWriting(std::string_view bytes, FileReplacer& file) {
  FileReplacer::Result result = file.open();
  if (result == FileReplacer::Result::kDone) {
    file.stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    result = file.commit();
  }
  return result;
}

// Writes `bytes`, the data file of `school`, over the data file of `folder` safely, after
// keeping the list they replace, and reports a failure. `now` is how the save found the file;
// `lock` is the save lock, held; `kind` the save's. True when it is written.
bool writeDataFile(const School& school, std::string_view bytes, const DataFolder& folder,
                   const DataFileNow& now, VersionRecord::Kind kind, const SaveLock& lock,
                   std::ostream& out) {
  // Under a lock that keeps every other save out, a temporary file is no other copy's.
  if (lock.excludesOthers()) folder.removeLeftovers();
  ReplacedVersion version(folder, now, bytes, school, kind, out);
  const bool looked = now.state != DataFileNow::State::kGone;
  FileReplacer file(folder, looked ? &now.facts : nullptr, now.listSize);
  FileReplacer::Result result = tryWriting(bytes, file);
  std::unique_ptr<FileReplacer> inPlace;
  if (result == FileReplacer::Result::kSwapRefused) {
    // The file cannot be swapped as it is: its own bytes are written over, as where a swap
    // would not keep what the file has.
    inPlace = std::make_unique<FileReplacer>(folder, &now.facts, now.listSize,
                                             FileReplacer::Way::kInPlace);
    result = tryWriting(bytes, *inPlace);
  }
  const FileReplacer& used = inPlace != nullptr ? *inPlace : file;
  switch (result) {
    case FileReplacer::Result::kDone:
      version.saved();
      return true;
    case FileReplacer::Result::kCannotCreate:
    case FileReplacer::Result::kSwapRefused:
      out << "Cannot open vemo2.txt for writing!!\n";
      break;
    case FileReplacer::Result::kCannotWrite:
      out << "Cannot write vemo2.txt!!\n";
      if (!used.backupPath().empty()) {
        out << "A copy of the old list is in " << ShownPath{used.backupPath()} << '\n';
      }
      break;
    case FileReplacer::Result::kNoPrivateFolder:
      out << "Cannot save vemo2.txt in place: no private folder for its backup: "
          << ShownPath{BackupFolder::location()} << ' ' << used.whyNoPrivateFolder() << "!!\n";
      break;
    case FileReplacer::Result::kReplacedMeanwhile:
      out << "Cannot save vemo2.txt: another file was put in its place during the save!!\n";
      break;
  }
  return false;
}

// Takes `lock`, saying so when that means a wait; false, after saying so, when another copy
// held it too long.
bool takeSaveLock(SaveLock& lock, std::ostream& out) {
  if (lock.take(std::chrono::seconds(1))) return true;
  out << "Waiting for another copy of the program to finish saving vemo2.txt ...\n";
  out.flush();
  if (lock.take(std::chrono::seconds(29))) return true;
  out << "Cannot save vemo2.txt: another copy has held its lock for 30 seconds; try again!!\n";
  return false;
}

// True, after saying why, when the look `now` found something at the data file's name that a
// save may not write over, or cannot read.
bool reportNoListFile(const DataFileNow& now, std::ostream& out) {
  switch (now.state) {
    case DataFileNow::State::kNotAFile:
      // A folder, or a link that was not there at start: no list to write over.
      out << "Cannot open vemo2.txt for writing!!\n";
      return true;
    case DataFileNow::State::kUnreadable:
      out << "Cannot open vemo2.txt!!\n";
      return true;
    default:
      return false;
  }
}

// How the data file of `folder` stands for a restore, which replaces whatever list is there:
// its list's own bytes, or all of it where it holds no list that loads.
DataFileNow lookAtWholeFile(const DataFolder& folder) {
  ListBytes none;
  none.endsLine = false;  // so that any byte in the file makes it another list
  DataFileNow now = lookAtDataFile(folder, none);
  if (now.state != DataFileNow::State::kChanged) return now;
  std::string failure;
  const std::unique_ptr<School> there = School::read(*now.changed, failure);
  if (now.changed->bad()) {
    now.state = DataFileNow::State::kUnreadable;
    return now;
  }
  now.listSize = there != nullptr ? there->listBytes().size : now.facts.size;
  now.changed.reset();
  now.state = DataFileNow::State::kAsLoaded;
  return now;
}

// The line that tells why `addition` could not be carried over to a newer file.
void reportNotCarriedOver(const Addition& addition, Addition::Outcome outcome, std::ostream& out) {
  if (addition.kind == Addition::Kind::kTeacher) {
    out << "Not added: teacher " << addition.name << " to " << addition.unitName;
  } else {
    out << "Not added: course " << addition.name << " (" << addition.code << ") to "
        << addition.unitName;
  }
  switch (outcome) {
    case Addition::Outcome::kKnownTeacher:
      out << ": the list has a teacher of that name by now.\n";
      break;
    case Addition::Outcome::kUnknownTeacher:
      out << ": the list has no teacher " << addition.teacherName << " now.\n";
      break;
    default:
      out << ": the list has no such department or institute now.\n";
      break;
  }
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
  name = arena_.keep(in.readText("the school name"));
  const int32_t collegeCount = in.readNumber("the number of colleges");
  for (int32_t i = 0; i < collegeCount && in.ok(); ++i) {
    colleges.push_back(arena_.make<College>(in, arena_, teacherRegistry));
  }
  // Linking waits for the whole file: a course may name a teacher listed further on. Once all
  // are counted, every teacher's list of courses is made at its size.
  for (const auto& college : colleges) {
    college->forEachCourse([&](Course& course) { course.findTeacher(teacherRegistry); });
  }
  teacherRegistry.reserveCounted();
  for (const auto& college : colleges) {
    college->forEachCourse([](Course& course) { course.joinTeacher(); });
  }
}

School::~School() { destroyInOrder(colleges); }

void School::write(std::ostream& out) const {
  out << name << '\n' << colleges.size() << '\n';
  for (const auto& college : colleges) college->write(out);
}

std::string School::fileBytes() const {
  std::ostringstream out;
  write(out);
#ifdef _WIN32
  // Every line of the data file ends in CR LF there; a name holds no LF.
  const std::string lines = out.str();
  std::string bytes;
  bytes.reserve(lines.size() + lines.size() / 8);
  for (const char c : lines) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
#else
  return out.str();
#endif
}

bool School::menu(Console& console) {
  std::ostream& out = console.out();
  out << kMenu;
  int32_t choice = 0;
  if (!console.readNumber(choice)) return !console.atEnd() || warnedOfUnsaved(console);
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

void School::keepDataFolder(std::unique_ptr<DataFolder> folder) { dataFolder_ = std::move(folder); }

bool School::save(std::ostream& out) const {
  // A school that was not read from a data folder saves to the current working directory's.
  // The folder is opened once: opening it again would look at the file outside the lock.
  std::unique_ptr<DataFolder> here;
  if (dataFolder_ == nullptr) here = std::make_unique<DataFolder>(kDataFileName);
  const DataFolder& folder = dataFolder_ != nullptr ? *dataFolder_ : *here;
  // Held to the end of the save: what is on disk cannot change between the look and the write.
  SaveLock lock(folder);
  if (!takeSaveLock(lock, out)) return false;
  DataFileNow now = lookAtDataFile(folder, loaded_);
  switch (now.state) {
    case DataFileNow::State::kAsLoaded:
    case DataFileNow::State::kGone:
      return writeDataFile(*this, fileBytes(), folder, now, VersionRecord::Kind::kMenu, lock, out);
    case DataFileNow::State::kNotAFile:
    case DataFileNow::State::kUnreadable:
      return !reportNoListFile(now, out);
    case DataFileNow::State::kChanged:
      break;
  }
  // Another copy saved it, or a person changed it: this run's additions go onto that list.
  std::string failure;
  std::unique_ptr<School> current = School::read(*now.changed, failure);
  const bool unreadable = now.changed->bad();
  now.changed.reset();  // closed before the swap, which some systems refuse over an open file
  if (unreadable) {
    out << "Cannot open vemo2.txt!!\n";
    return false;
  }
  if (current == nullptr) {
    out << "Cannot read vemo2.txt: " << failure << '\n';
    return false;
  }
  now.listSize = current->listBytes().size;
  now.list = &current->listBytes();
  return saveOnto(*current, folder, now, lock, out);
}

School::Replaced School::saveInPlaceOf(const School& loaded, std::ostream& out) const {
  const DataFolder& folder = *loaded.dataFolder_;
  SaveLock lock(folder);
  if (!takeSaveLock(lock, out)) return Replaced::kFailed;
  const DataFileNow now = lookAtDataFile(folder, loaded.loaded_);
  if (now.state != DataFileNow::State::kAsLoaded) return Replaced::kChanged;
  return writeDataFile(*this, fileBytes(), folder, now, VersionRecord::Kind::kEdit, lock, out)
             ? Replaced::kSaved
             : Replaced::kFailed;
}

bool School::restore(std::string_view bytes, const School& version, std::ostream& out) {
  const DataFolder folder(kDataFileName);
  SaveLock lock(folder);
  if (!takeSaveLock(lock, out)) return false;
  const DataFileNow now = lookAtWholeFile(folder);
  if (reportNoListFile(now, out)) return false;
  return writeDataFile(version, bytes, folder, now, VersionRecord::Kind::kRestore, lock, out);
}

bool School::saveOnto(School& current, const DataFolder& folder, const DataFileNow& now,
                      const SaveLock& lock, std::ostream& out) const {
  std::ostringstream notCarried;
  for (const Addition& addition : additions_) {
    const Addition::Outcome outcome = current.take(addition);
    if (outcome != Addition::Outcome::kAdded) reportNotCarriedOver(addition, outcome, notCarried);
  }
  if (!writeDataFile(current, current.fileBytes(), folder, now, VersionRecord::Kind::kMerge, lock,
                     out)) {
    return false;
  }
  out << "vemo2.txt had changed since it was read; this run's additions were added to it.\n"
      << notCarried.str();
  return true;
}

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
