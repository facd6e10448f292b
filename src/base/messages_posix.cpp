// The messages through the C library's gettext, from the catalog installed beside the program
// (share/locale/zh_TW/LC_MESSAGES/courses.mo next to its bin, or locale/ beside it in the
// build), in Big5.
#include <libintl.h>
#include <limits.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "base/messages.h"

namespace messages {
namespace {

constexpr char kDomain[] = "courses";
bool chinese_ = false;

// The folder of the running program, or empty.
std::string programFolder() {
  char path[PATH_MAX];
  const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (size <= 0) return "";
  const std::string program(path, static_cast<size_t>(size));
  return program.substr(0, program.rfind('/'));
}

// The folder of the catalogs, beside the installed program or the built one; empty if none.
std::string catalogFolder() {
  const std::string folder = programFolder();
  if (folder.empty()) return "";
  for (const std::string& candidate : {folder + "/../share/locale", folder + "/locale"}) {
    const std::string catalog = candidate + "/zh_TW/LC_MESSAGES/courses.mo";
    if (::access(catalog.c_str(), R_OK) == 0) return candidate;
  }
  return "";
}

}  // namespace

bool chooseLanguage() {
  if (!asksForChinese([](const char* name) { return std::getenv(name); })) return false;
  const std::string folder = catalogFolder();
  if (folder.empty()) return false;
  // The C library's gettext answers in the language of LANGUAGE wherever the messages' locale
  // is not C: a locale that is always there (C.UTF-8, built into the C library) serves also
  // where the person's own Chinese locale is not installed. Only the messages take it.
  if (std::setlocale(LC_MESSAGES, "C.UTF-8") == nullptr &&
      std::setlocale(LC_MESSAGES, "C.utf8") == nullptr) {
    return false;
  }
  ::setenv("LANGUAGE", "zh_TW", 1);
  if (::bindtextdomain(kDomain, folder.c_str()) == nullptr ||
      ::bind_textdomain_codeset(kDomain, "BIG5") == nullptr) {
    return false;
  }
  chinese_ = true;
  return true;
}

bool chinese() { return chinese_; }

const char* tr(const char* english) { return chinese_ ? ::dgettext(kDomain, english) : english; }

const char* trPlural(const char* one, const char* other, long long n) {
  const unsigned long count =
      n < 0 ? static_cast<unsigned long>(-n) : static_cast<unsigned long>(n);
  if (!chinese_) return count == 1 ? one : other;
  return ::dngettext(kDomain, one, other, count);
}

}  // namespace messages
