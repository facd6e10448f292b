#include "options/check_option.h"

#include <cstdint>
#include <memory>

#include "base/messages.h"
#include "files/data_folder.h"
#include "files/file_input.h"
#include "list/school.h"
#include "options/list_report.h"
#include "options/name_walk.h"
#include "save/list_loading.h"

namespace {

using messages::sayn;

// Tells of the bytes that follow the list in a file of `fileSize` bytes: they are no list, and
// the next save drops them. How many findings that is.
size_t printTail(const ListBytes& list, uint64_t fileSize, std::ostream& out) {
  if (fileSize <= list.size) return 0;
  sayn(out, "{1}: {n} byte after the end of the list (line {2}), which the next save drops\n",
       "{1}: {n} bytes after the end of the list (line {2}), which the next save drops\n",
       static_cast<long long>(fileSize - list.size), kDataFileName, list.lastLine);
  return 1;
}

// Tells of the names that cannot be shown, and of the text after numbers, of `walk`, a walk
// of the whole file: findings, each with its line. How many.
size_t printFileFindings(const NameWalk& walk, std::ostream& out) {
  if (walk.looksUtf8()) {
    // One finding for the whole file: the list was saved in UTF-8, which the lines would only
    // repeat.
    sayn(out,
         "{1}: the list is saved in UTF-8, not Big5 ({n} name is not Big5); to turn it back: "
         "iconv -f UTF-8 -t CP950 {1} > {1}.big5 && mv {1}.big5 {1}\n",
         "{1}: the list is saved in UTF-8, not Big5 ({n} names are not Big5); to turn it back: "
         "iconv -f UTF-8 -t CP950 {1} > {1}.big5 && mv {1}.big5 {1}\n",
         walk.count(), kDataFileName);
  } else if (walk.count() > 0) {
    sayn(out, "{1}: {n} name is not text that can be shown\n",
         "{1}: {n} names are not text that can be shown\n", walk.count(), kDataFileName);
    out << walk.report();
  }
  if (walk.dropped() > 0) {
    sayn(out,
         "{1}: {n} line holds text after its number, which the loader passes over and the next "
         "save drops\n",
         "{1}: {n} lines hold text after its number, which the loader passes over and the next "
         "save drops\n",
         walk.dropped(), kDataFileName);
    out << walk.droppedReport();
  }
  return walk.count() + walk.dropped();
}

// Tells of what may be a slip, or meant: remarks, which fail no check.
void printRemarks(const NameWalk& walk, std::ostream& out) {
  if (walk.remarks() == 0) return;
  sayn(out, "{1}: {n} remark (not findings: each may be meant)\n",
       "{1}: {n} remarks (not findings: each may be meant)\n", walk.remarks(), kDataFileName);
  out << walk.remarksReport();
}

}  // namespace

// 1 whenever a finding is reported, so that a scheduled check can raise an alarm.
int checkList(std::ostream& out, std::ostream& err) {
  const std::unique_ptr<School> school = loadSchoolForOption(err);
  if (school == nullptr) return 1;
  // The names and numbers are checked on the file itself, where each has its line.
  const DataFolder folder(kDataFileName);
  int fd = -1;
  FileFacts facts;
  if (folder.openFile(false, fd, facts) != DataFolder::Open::kOpened) {
    err << "Cannot open vemo2.txt!!\n";
    return 1;
  }
  FileInput file(fd);
  NameWalk walk(file, NameWalk::Test::kShowable);
  walk.walkSchool();
  if (file.failed()) {
    err << "Cannot open vemo2.txt!!\n";
    return 1;
  }
  size_t found = printCheck(*school, out, &walk.courseTeacherLines());
  found += printFileFindings(walk, out);
  found += printTail(school->listBytes(), facts.size, out);
  printRemarks(walk, out);
  out.flush();
  return out && found == 0 ? 0 : 1;
}

size_t printCheck(const School& school, std::ostream& out, const std::vector<uint32_t>* lines) {
  out << kDataFileName << ": ";
  printSize(school, out);
  out << "; ";
  return printUnlisted(school, out, lines);
}
