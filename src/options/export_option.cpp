#include "options/export_option.h"

#include <memory>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

#include "base/messages.h"
#include "list/school.h"
#include "options/csv_export.h"
#include "options/html_export.h"
#include "save/list_loading.h"

bool isExportFormat(const std::string& format) {
  return format == "courses" || format == "teachers" || format == "html";
}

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
    exported = exportPage(*school, out, failure);
  }
  if (!failure.empty()) messages::say(err, "Cannot export vemo2.txt: {1}\n", failure);
  return exported ? 0 : 1;
}
