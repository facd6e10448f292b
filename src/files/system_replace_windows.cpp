/*
 * Asks for no backup file, and a failure to merge attributes or access lists does not stop the
 * replacement.
 */
#include <windows.h>

#include "files/system_replace.h"

namespace system_replace {

bool replace(const wchar_t* replaced, const wchar_t* replacement) {
  return ReplaceFileW(replaced, replacement, nullptr,
                      REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                      nullptr) != 0;
}

}  // namespace system_replace
