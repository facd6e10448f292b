// ListOutput writes the lines of the data file to a stream buffer that it borrows: a name's
// bytes exactly as they are, a number in decimal, each followed by the line end it was given
// (the platform's, for the file itself). It allocates nothing, so a list is written whole
// however little memory is left, and it remembers whether the buffer took every byte.
#ifndef COURSES_LIST_OUTPUT_H_
#define COURSES_LIST_OUTPUT_H_

#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <string_view>

class ListOutput {
 public:
  ListOutput(std::streambuf& out, std::string_view lineEnd) : out_(out), lineEnd_(lineEnd) {}
  ListOutput(const ListOutput&) = delete;
  ListOutput& operator=(const ListOutput&) = delete;

  // A line that holds `bytes`.
  void line(std::string_view bytes) {
    put(bytes.data(), bytes.size());
    put(lineEnd_.data(), lineEnd_.size());
  }
  // A line that holds `number`.
  void number(int64_t number);

  // True when the buffer took every byte written so far.
  bool ok() const { return ok_; }

 private:
  void put(const char* data, size_t size) {
    const auto wanted = static_cast<std::streamsize>(size);
    if (ok_ && out_.sputn(data, wanted) != wanted) ok_ = false;
  }

  std::streambuf& out_;
  std::string_view lineEnd_;
  bool ok_ = true;
};

#endif  // COURSES_LIST_OUTPUT_H_
