/*
 * Gathers converted text in memory and writes it out once 64 KiB has piled up; finish() must come
 * last, as no destructor writes the remainder.
 */
#include "text/utf8_output.h"

Utf8Output::Utf8Output(std::ostream& out, std::string_view start) : out_(out), buffer_(start) {}

void Utf8Output::append(std::string_view big5) {
  if (!toUtf8_.append(big5, buffer_)) toUtf8_.appendReplacing(big5, buffer_);
  if (buffer_.size() >= kBufferSize) drain();
}

bool Utf8Output::finish() {
  drain();
  out_.flush();
  return static_cast<bool>(out_);
}

void Utf8Output::drain() {
  out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
}
