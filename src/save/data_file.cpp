#include "save/data_file.h"

#include "files/file_io.h"

namespace {

// True when `in` starts with the very bytes of the list `loaded`, and a list that ended without
// a line end ends the file too.
bool startsWithList(FileInput& in, const ListBytes& loaded) {
  Fingerprint start;
  char chunk[64 << 10];
  for (uint64_t left = loaded.size; left > 0;) {
    const auto want = static_cast<std::streamsize>(left < sizeof chunk ? left : sizeof chunk);
    in.read(chunk, want);
    if (in.gcount() != want) return false;
    start.add(chunk, static_cast<size_t>(want));
    left -= static_cast<uint64_t>(want);
  }
  if (!loaded.endsLine && in.peek() != std::char_traits<char>::eof()) return false;
  return start == loaded.fingerprint;
}

}  // namespace

DataFileNow lookAtDataFile(const DataFolder& folder, const ListBytes& loaded) {
  DataFileNow now;
  int fd = -1;
  switch (folder.openFile(false, fd, now.facts)) {
    case DataFolder::Open::kOpened:
      break;
    case DataFolder::Open::kMissing:
      now.state = DataFileNow::State::kGone;
      return now;
    case DataFolder::Open::kNotAFile:
      now.state = DataFileNow::State::kNotAFile;
      return now;
    case DataFolder::Open::kDenied:
      now.state = DataFileNow::State::kUnreadable;
      return now;
  }
  file_io::Closer opened(fd);
  // The input is allocated before it takes the descriptor: a lack of memory closes it here.
  std::unique_ptr<FileInput> in(new FileInput(opened.handOn()));
  // Only the fingerprint is taken, a buffer at a time: the file is never held whole beside the
  // school that is being saved.
  const bool same = startsWithList(*in, loaded);
  if (in->bad()) {
    now.state = DataFileNow::State::kUnreadable;
  } else if (same) {
    now.state = DataFileNow::State::kAsLoaded;
    now.listSize = loaded.size;
    now.list = &loaded;
  } else if (!in->rewind()) {
    now.state = DataFileNow::State::kUnreadable;
  } else {
    now.state = DataFileNow::State::kChanged;  // rare: another copy saved it, or a person
    now.changed = std::move(in);
  }
  return now;
}
