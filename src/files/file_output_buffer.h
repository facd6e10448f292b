// FileOutputBuffer is a stream buffer over a file that is already open for writing: what is
// written reaches the file through the descriptor, a buffer at a time, never through a name.
// It remembers whether any write failed, and lets a subclass see each run of bytes as it goes
// to the file. It borrows the descriptor.
#ifndef COURSES_FILES_FILE_OUTPUT_BUFFER_H_
#define COURSES_FILES_FILE_OUTPUT_BUFFER_H_

#include <cstddef>
#include <streambuf>
#include <vector>

#include "files/file_io.h"

class FileOutputBuffer : public std::streambuf {
 public:
  FileOutputBuffer(int fd, size_t size);
  FileOutputBuffer(const FileOutputBuffer&) = delete;
  FileOutputBuffer& operator=(const FileOutputBuffer&) = delete;

  // True when a write to the file failed; nothing more is written then.
  bool failed() const { return failed_; }
  // For a file that will be kept and synced: from now on, each few MiB written are set on their
  // way to the disk at once, so that the sync at the end has little left to wait for.
  void syncAsWritten() { syncAsWritten_ = true; }

 protected:
  // Each run of bytes, just before it is written to the file.
  virtual void writing(const char* data, size_t size);

  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool drain();

  int fd_;
  std::vector<char> space_;
  bool failed_ = false;
  bool syncAsWritten_ = false;
  file_io::SyncAsWritten sync_;
};

#endif  // COURSES_FILES_FILE_OUTPUT_BUFFER_H_
