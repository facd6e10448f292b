#include "options/export_option.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

#include "base/messages.h"
#include "files/data_folder.h"
#include "files/file_io.h"
#include "list/school.h"
#include "options/csv_export.h"
#include "options/html_export.h"
#include "options/list_report.h"
#include "save/list_loading.h"

bool isExportFormat(const std::string& format) {
  return format == "courses" || format == "teachers" || format == "html";
}

namespace {

// When the list was last changed and when it is exported now, or at SOURCE_DATE_EPOCH, as
// reproducible builds set it, so that the same list gives the same page.
PageDates pageDates() {
  FileFacts facts;
  int fd = -1;
  if (DataFolder(kDataFileName).openFile(false, fd, facts) == DataFolder::Open::kOpened) {
    file_io::closeQuietly(fd);
  }
  int64_t now = static_cast<int64_t>(std::time(nullptr));
  const char* fixed = std::getenv("SOURCE_DATE_EPOCH");
  if (fixed != nullptr && *fixed != '\0' &&
      std::strspn(fixed, "0123456789") == std::strlen(fixed) && std::strlen(fixed) <= 18) {
    now = std::stoll(fixed);
  }
  return {localTime(facts.modified, "%Y-%m-%d %H:%M"), localTime(facts.modified, "%Y-%m-%dT%H:%M"),
          localTime(now, "%Y-%m-%d %H:%M"), localTime(now, "%Y-%m-%dT%H:%M")};
}

}  // namespace

int exportList(const std::string& format, std::ostream& out, std::ostream& err) {
  const std::unique_ptr<School> school = loadSchoolForOption(err);
  if (school == nullptr) return 1;
#ifdef _WIN32
  out.flush();
  (void)_setmode(_fileno(stdout), _O_BINARY);  // every line ends as the format has it already
#endif
  std::string failure;
  bool exported = false;
  if (format == "courses") {
    exported = exportCourses(*school, out, failure);
  } else if (format == "teachers") {
    exported = exportTeachers(*school, out, failure);
  } else {
    exported = exportPage(*school, pageDates(), out, failure);
  }
  if (!failure.empty()) messages::say(err, "Cannot export vemo2.txt: {1}\n", failure);
  return exported ? 0 : 1;
}
