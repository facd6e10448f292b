#include "data_file.h"

#include "data_reader.h"

DataFileNow lookAtDataFile(const DataFolder& folder, const Fingerprint& loaded) {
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
  auto in = std::make_unique<FileInput>(fd);
  // Only the fingerprint is taken, a buffer at a time: the file is never held whole beside the
  // school that is being saved.
  DataReader whole(*in);
  whole.skipToEnd();
  if (in->bad()) {
    now.state = DataFileNow::State::kUnreadable;
  } else if (whole.fingerprint() == loaded) {
    now.state = DataFileNow::State::kAsLoaded;
  } else if (!in->rewind()) {
    now.state = DataFileNow::State::kUnreadable;
  } else {
    now.state = DataFileNow::State::kChanged;  // rare: another copy saved it, or a person
    now.changed = std::move(in);
  }
  return now;
}
