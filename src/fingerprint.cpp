#include "fingerprint.h"

namespace {
constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
}  // namespace

// Each step (xor, multiplication by an odd number, xor-shift) can be undone, so a change of
// any one word always changes the result.
void Fingerprint::mix(uint64_t word) {
  state_ = (state_ ^ word) * kMultiplier;
  state_ ^= state_ >> 32;
}

void Fingerprint::add(const char* data, size_t size) {
  // Words are taken at multiples of 8 from the first byte, whatever the pieces were.
  size_t used = size_ % 8;
  size_ += size;
  for (; used != 0 && size > 0; --size) {
    partial_ |= uint64_t{static_cast<unsigned char>(*data++)} << (8 * used);
    if (++used == 8) {
      mix(partial_);
      partial_ = 0;
      used = 0;
    }
  }
  for (; size >= 8; size -= 8, data += 8) {
    uint64_t word = 0;
    for (int i = 0; i < 8; ++i) word |= uint64_t{static_cast<unsigned char>(data[i])} << (8 * i);
    mix(word);
  }
  for (size_t i = 0; i < size; ++i) {
    partial_ |= uint64_t{static_cast<unsigned char>(data[i])} << (8 * i);
  }
}

uint64_t Fingerprint::hash() const {
  Fingerprint last = *this;
  last.mix(last.partial_);
  last.mix(size_);
  return last.state_;
}

bool Fingerprint::operator==(const Fingerprint& other) const {
  return size_ == other.size_ && hash() == other.hash();
}
