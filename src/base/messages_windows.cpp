// The messages from the catalog built into the program (Debian has no gettext to cross-build
// for Windows): the same compiled catalog as on Linux, in code page 950, read by MoCatalog.
#include <windows.h>

#include <cstdlib>

#include "base/messages.h"
#include "base/messages_catalog.h"  // kCatalog, made by the build from po/zh_TW.po
#include "base/mo_catalog.h"

namespace messages {
namespace {

MoCatalog catalog_;
bool chinese_ = false;

// True when nothing of gettext's names is set: then the system's own choice holds.
bool environmentIsSilent() {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return false;
  }
  return true;
}

// The user's own language is Traditional Chinese (Taiwan, Hong Kong, Macau), or the console
// shows code page 950.
bool systemSpeaksChinese() {
  const LANGID language = GetUserDefaultUILanguage();
  const WORD sub = SUBLANGID(language);
  if (PRIMARYLANGID(language) == LANG_CHINESE &&
      (sub == SUBLANG_CHINESE_TRADITIONAL || sub == SUBLANG_CHINESE_HONGKONG ||
       sub == SUBLANG_CHINESE_MACAU)) {
    return true;
  }
  return GetConsoleOutputCP() == 950;
}

}  // namespace

bool chooseLanguage() {
  const bool wanted = environmentIsSilent()
                          ? systemSpeaksChinese()
                          : asksForChinese([](const char* name) { return std::getenv(name); });
  if (!wanted) return false;
  catalog_ = MoCatalog(kCatalog, sizeof kCatalog);
  chinese_ = catalog_.valid();
  return chinese_;
}

bool chinese() { return chinese_; }

const char* tr(const char* english) {
  const char* found = chinese_ ? catalog_.find(english) : nullptr;
  return found != nullptr ? found : english;
}

const char* trPlural(const char* one, const char* other, long long n) {
  const unsigned long count =
      n < 0 ? static_cast<unsigned long>(-n) : static_cast<unsigned long>(n);
  const char* found = chinese_ ? catalog_.find(one, count) : nullptr;
  return found != nullptr ? found : count == 1 ? one : other;
}

}  // namespace messages
