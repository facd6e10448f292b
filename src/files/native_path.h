// The program's paths are the system's own: bytes on POSIX, UTF-16 on Windows, where no path
// ever passes through the ANSI code page, so that any folder name works there. These are the
// two ways a path leaves that form: shown in a message, and as a key that names one file.
// The platform's side stands in native_path_posix.cpp and native_path_windows.cpp.
#ifndef COURSES_FILES_NATIVE_PATH_H_
#define COURSES_FILES_NATIVE_PATH_H_

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// `path` for a message, in the program's Big5. POSIX: its bytes as they are. Windows: code
// page 950, a character that it lacks as ?, and without the \\?\ that reaches long paths.
std::string shownPath(const std::filesystem::path& path);

// `path` as people spell it: on Windows without the \\?\ that reaches long paths.
std::filesystem::path spelledPath(const std::filesystem::path& path);

// `path` as bytes that stand for it alone, for names made from paths: POSIX: its bytes;
// Windows: the UTF-8 of its usual spelling (without \\?\).
std::string pathKey(const std::filesystem::path& path);

// The path whose key is `key`: the inverse of pathKey().
std::filesystem::path pathFromKey(const std::string& key);

// The running program's own file, or an empty path where the system does not tell.
std::filesystem::path programPath();
// Where the sample list `name` is installed with the program: POSIX share/courses/examples
// beside its bin; Windows (the ZIP) its own folder.
std::filesystem::path installedSample(const char* name);

// The words of this program's command line as the system itself gives them, the program's
// name first: on Windows its own UTF-16 words, never through the ANSI code page; on POSIX
// none, as main() has the system's own bytes.
std::vector<std::filesystem::path> systemCommandLine();

// Word `index` of this program's command line after its name, as a path: on Windows from the
// system's own UTF-16 command line, so that a dropped file or a shortcut's target works with
// any folder name. `words` are the same words as main() had them; where the system gives
// none (a caller's own words), word `index` of them.
std::filesystem::path commandLinePath(const std::vector<std::string>& words, size_t index);

#endif  // COURSES_FILES_NATIVE_PATH_H_
