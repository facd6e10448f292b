// The system's own replace of one file by another (Windows' ReplaceFileW), in a piece of its
// own: the one call whose rare failures leave the files half swapped, which a test stands in
// for to make them happen. Windows only.
#ifndef COURSES_FILES_SYSTEM_REPLACE_H_
#define COURSES_FILES_SYSTEM_REPLACE_H_

namespace system_replace {

// Replaces the file `replaced` by the file `replacement`, which takes its name, its access and
// attributes, and goes from its own name: true when done, else false with the system's error
// code set (GetLastError()).
bool replace(const wchar_t* replaced, const wchar_t* replacement);

}  // namespace system_replace

#endif  // COURSES_FILES_SYSTEM_REPLACE_H_
