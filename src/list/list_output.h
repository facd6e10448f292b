// ListOutput writes the lines of the data file to a stream buffer that it borrows: a name's
// bytes exactly as they are, a number in decimal, each followed by the line end it was given
// (the platform's, for the file itself). It allocates nothing, so a list is written whole
// however little memory is left, and it remembers whether the buffer took every byte.
//
// Lines gather in a small space of its own and reach the buffer a run of many lines at a time:
// a million courses are five million short lines. finish() hands on the last run.
#ifndef COURSES_LIST_LIST_OUTPUT_H_
#define COURSES_LIST_LIST_OUTPUT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <streambuf>
#include <string_view>

class ListOutput {
 public:
  ListOutput(std::streambuf& out, std::string_view lineEnd) : out_(out), lineEnd_(lineEnd) {}
  ListOutput(const ListOutput&) = delete;
  ListOutput& operator=(const ListOutput&) = delete;

  // A line that holds `bytes`.
  void line(std::string_view bytes) {
    if (bytes.size() + lineEnd_.size() > kSpace - used_) {
      lineThroughBuffer(bytes);
      return;
    }
    std::memcpy(space_ + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    endLine();
  }
  // A line that holds `number`.
  void number(int64_t number);

  // Hands on what is gathered; true when the buffer took every byte written so far.
  bool finish();

 private:
  static constexpr size_t kSpace = 16 << 10;
  // Room for the longest number and line end.
  static constexpr size_t kNumberRoom = 32;

  void endLine() {
    std::memcpy(space_ + used_, lineEnd_.data(), lineEnd_.size());
    used_ += lineEnd_.size();
  }
  // Hands the gathered lines to the buffer and starts afresh.
  void handOn();
  // A line too long for the space that is left.
  void lineThroughBuffer(std::string_view bytes);

  std::streambuf& out_;
  std::string_view lineEnd_;  // at most a few bytes
  bool ok_ = true;
  size_t used_ = 0;
  char space_[kSpace];
};

#endif  // COURSES_LIST_LIST_OUTPUT_H_
