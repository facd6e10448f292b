/*
 * Checks a compiled catalog once, in the constructor, then looks messages up by binary search over
 * its table of originals. word() and entry() test no bounds themselves: they rely on the
 * constructor having checked both tables and every string before it sets the count that find()
 * searches within.
 */
#include "base/mo_catalog.h"

#include <cstring>

namespace {

constexpr uint32_t kMagic = 0x950412de;
// The bytes of kMagic in reverse, as read from a catalog of the other byte order.
constexpr uint32_t kSwappedMagic = 0xde120495;

// The original's first string: a plural's singular, without its plural after the zero byte.
std::string_view firstString(std::string_view entry) {
  return entry.substr(0, std::min(entry.find('\0'), entry.size()));
}

}  // namespace

MoCatalog::MoCatalog(const unsigned char* bytes, size_t size) : bytes_(bytes) {
  if (size < 28) return;
  const uint32_t magic = word(0);
  if (magic != kMagic && magic != kSwappedMagic) return;
  swapped_ = magic == kSwappedMagic;
  if (word(0) != kMagic || (word(4) >> 16) > 1) return;  // a revision this reader knows
  const uint32_t count = word(8);
  originals_ = word(12);
  translations_ = word(16);
  // Both tables, and every string they point at with its zero byte, lie inside the bytes.
  for (const size_t table : {originals_, translations_}) {
    // Dividing the space left, rather than multiplying the count, cannot overflow; the first test
    // keeps the subtraction from wrapping.
    if (table > size || (size - table) / 8 < count) return;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t length = word(table + 8 * i);
      const uint32_t offset = word(table + 8 * i + 4);
      if (offset > size || size - offset <= length || bytes[offset + length] != '\0') return;
    }
  }
  // Set last, so any return above leaves the count 0: valid() is false and find() finds nothing.
  count_ = count;
}

uint32_t MoCatalog::word(size_t at) const {
  uint32_t value;
  std::memcpy(&value, bytes_ + at, sizeof value);
  if (swapped_) {
    value = (value >> 24) | ((value >> 8) & 0xff00) | ((value << 8) & 0xff0000) | (value << 24);
  }
  return value;
}

std::string_view MoCatalog::entry(size_t table, uint32_t index) const {
  const uint32_t length = word(table + 8 * index);
  const uint32_t offset = word(table + 8 * index + 4);
  return std::string_view(reinterpret_cast<const char*>(bytes_) + offset, length);
}

const char* MoCatalog::find(const char* english, unsigned long n) const {
  const std::string_view wanted(english);
  uint32_t low = 0;
  uint32_t high = count_;
  while (low < high) {  // the originals are sorted by their bytes
    const uint32_t middle = low + (high - low) / 2;
    const std::string_view found = firstString(original(middle));
    const int order = found.compare(wanted);
    if (order == 0) {
      const std::string_view forms = translation(middle);
      if (forms.empty()) return nullptr;
      const size_t second = forms.find('\0');
      // Forms "a", zero, "b" with n 3 give "b"; the text returned ends at the next zero byte,
      // which the constructor made sure of for the last form.
      if (n != 1 && second != std::string_view::npos) return forms.data() + second + 1;
      return forms.data();
    }
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return nullptr;
}
