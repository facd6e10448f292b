/*
 * Formats numbers in a stack buffer; 24 characters exceed int64_t's longest, 20 with sign.
 */
#include "list_output.h"

#include <charconv>

void ListOutput::number(int64_t number) {
  char digits[24];
  const std::to_chars_result made = std::to_chars(digits, digits + sizeof digits, number);
  put(digits, static_cast<size_t>(made.ptr - digits));
  put(lineEnd_.data(), lineEnd_.size());
}
