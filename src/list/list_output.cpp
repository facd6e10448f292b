/*
 * Moves gathered lines to the stream buffer when space runs short, keeping their order.
 */
#include "list/list_output.h"

#include <charconv>

void ListOutput::number(int64_t number) {
  // An int64_t takes at most 20 characters, so 32 free bytes leave 12 for the line end and the
  // conversion cannot run out of room.
  if (kSpace - used_ < kNumberRoom) handOn();
  const std::to_chars_result made = std::to_chars(space_ + used_, space_ + kSpace, number);
  used_ = static_cast<size_t>(made.ptr - space_);
  endLine();
}

bool ListOutput::finish() {
  handOn();
  return ok_;
}

void ListOutput::handOn() {
  const auto wanted = static_cast<std::streamsize>(used_);
  // After one short write nothing more is sent, and finish() reports false.
  if (ok_ && used_ > 0 && out_.sputn(space_, wanted) != wanted) ok_ = false;
  used_ = 0;
}

void ListOutput::lineThroughBuffer(std::string_view bytes) {
  handOn();
  if (bytes.size() + lineEnd_.size() <= kSpace) {
    line(bytes);
    return;
  }
  const auto wanted = static_cast<std::streamsize>(bytes.size());
  if (ok_ && out_.sputn(bytes.data(), wanted) != wanted) ok_ = false;
  endLine();
}
