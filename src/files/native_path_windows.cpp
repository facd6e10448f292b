/*
 * Converts between UTF-16 paths and the program's byte strings, and asks Windows for the command
 * line and the program's file. Shown paths and keys both pass through usualSpelling() and then
 * narrow(), differing only in the code page. An empty string is what a failed conversion gives.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "files/native_path.h"

namespace {

// The usual spelling of `path`: \\?\C:\x as C:\x, \\?\UNC\server\x as \\server\x.
std::wstring usualSpelling(const std::wstring& path) {
  // The UNC form is tested first because it also begins with \\?\: the shorter test would turn
  // \\?\UNC\server\x into UNC\server\x, a relative path.
  if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\" + path.substr(8);
  if (path.compare(0, 4, L"\\\\?\\") == 0) return path.substr(4);
  return path;
}

std::string narrow(UINT codePage, const std::wstring& wide) {
  // Both conversion calls fail on a length of zero, so empty text is answered here.
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  // Code page 950 gives ? for what it lacks; UTF-8 lacks nothing.
  const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  // With no buffer the call only measures; the second call fills exactly that many bytes, with no
  // terminating NUL since the size was given.
  const int length =
      WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string bytes(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(codePage, flags, wide.data(), size, &bytes[0], length, nullptr, nullptr);
  return bytes;
}

std::wstring wide(UINT codePage, const std::string& bytes) {
  if (bytes.empty()) return std::wstring();
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring text(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), size, &text[0], length);
  return text;
}

}  // namespace

std::filesystem::path spelledPath(const std::filesystem::path& path) {
  return usualSpelling(path.native());
}

std::string shownPath(const std::filesystem::path& path) {
  return narrow(950, usualSpelling(path.native()));
}

std::string pathKey(const std::filesystem::path& path) {
  return narrow(CP_UTF8, usualSpelling(path.native()));
}

std::filesystem::path pathFromKey(const std::string& key) {
  return std::filesystem::path(wide(CP_UTF8, key));
}

std::vector<std::filesystem::path> systemCommandLine() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return {};
  std::vector<std::filesystem::path> line(words, words + count);
  // The words are one block owned by this function, freed once the paths have copied them.
  LocalFree(words);
  return line;
}

std::filesystem::path commandLinePath(const std::vector<std::string>& words, size_t index) {
  // This line counts the program's name too: two words match a line of three, and index 0 is
  // line[1]. `index` must be below words.size().
  const std::vector<std::filesystem::path> line = systemCommandLine();
  // Only the words of this very command line; a caller's own words are the program's Big5.
  if (line.size() == words.size() + 1) return line[index + 1];
  return std::filesystem::path(wide(950, words[index]));
}

std::filesystem::path installedSample(const char* name) {
  return programPath().parent_path() / name;
}

std::filesystem::path programPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // A path that does not fit returns the full buffer size, so only a smaller length is whole;
    // the room grows from 260 to 520 and on.
    const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (length == 0) return std::filesystem::path();
    if (length < path.size()) return path.substr(0, length);
    path.resize(path.size() * 2);  // cut short: a longer path
  }
}
