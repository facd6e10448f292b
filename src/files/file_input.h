// FileInput is an input stream over a file that is already open, for the data reader: the
// file is read through the descriptor that was opened and checked, never again by its name.
// It owns the descriptor and closes it. A read from the file that fails makes the stream bad:
// it never passes for the file's end.
#ifndef COURSES_FILES_FILE_INPUT_H_
#define COURSES_FILES_FILE_INPUT_H_

#include <istream>
#include <streambuf>
#include <vector>

class FileInput : public std::istream {
 public:
  explicit FileInput(int fd);
  FileInput(const FileInput&) = delete;
  FileInput& operator=(const FileInput&) = delete;
  ~FileInput() override;

  // Starts again from the file's first byte. False when the file cannot be read from there.
  bool rewind();
  // True when a read from the file failed, which made the stream bad; a stream that went
  // bad for another reason (memory ran out) has not failed.
  bool failed() const { return buffer_.failed(); }

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(int fd) : fd_(fd), space_(64 << 10) {}
    int fd() const { return fd_; }
    void clear() { setg(nullptr, nullptr, nullptr); }
    bool failed() const { return failed_; }

   protected:
    int_type underflow() override;
    std::streamsize xsgetn(char* data, std::streamsize size) override;

   private:
    struct ReadFailure {};
    [[noreturn]] void fail();

    int fd_;
    std::vector<char> space_;
    bool failed_ = false;
  };

  Buffer buffer_;
};

#endif  // COURSES_FILES_FILE_INPUT_H_
