// The data file as it stands on disk at the moment of a save, compared with the bytes that
// were loaded at start: another copy of the program may have saved it since, or a person may
// have edited, removed or replaced it.
#ifndef COURSES_SAVE_DATA_FILE_H_
#define COURSES_SAVE_DATA_FILE_H_

#include <memory>
#include <string>

#include "files/data_folder.h"
#include "files/file_input.h"
#include "list/data_reader.h"

struct DataFileNow {
  enum class State {
    kAsLoaded,    // the very bytes that were loaded
    kGone,        // no file there
    kNotAFile,    // something else than a regular file at the name: a link, a folder, a FIFO
    kUnreadable,  // a file that cannot be read
    kChanged,     // other bytes, in `changed`
  };
  State state = State::kGone;
  FileFacts facts;                     // which file was looked at, unless kGone or kNotAFile
  uint64_t listSize = 0;               // the list's own bytes at the start of the file, once known
  const ListBytes* list = nullptr;     // and their fingerprint, where known (borrowed)
  std::unique_ptr<FileInput> changed;  // the file looked at, from its first byte
};

// Reads the data file of `folder` and tells how it stands against the list `loaded`: only as
// many bytes as that list had are read, since what follows the list is not the list. A changed
// file is handed back open, for a second pass over the very file that was looked at.
DataFileNow lookAtDataFile(const DataFolder& folder, const ListBytes& loaded);

#endif  // COURSES_SAVE_DATA_FILE_H_
