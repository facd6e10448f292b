// Fingerprint sums up a run of bytes in their size and this run's keyed hash of them, so that
// two versions of a file can be told apart without keeping either: the save compares the data
// file on disk with the one that was loaded. It is built up piece by piece as the bytes are
// read. Since the key is never shown, a change to the file cannot be crafted to keep it.
#ifndef COURSES_BASE_FINGERPRINT_H_
#define COURSES_BASE_FINGERPRINT_H_

#include <cstddef>
#include <cstdint>

#include "base/keyed_hash.h"

class Fingerprint {
 public:
  // Takes the next `size` bytes.
  void add(const char* data, size_t size) { hash_.add(data, size); }

  // True when both saw the same number of bytes with the same hash: the same bytes, unless
  // by a chance of about one in 2^64 that nobody without the key can raise.
  bool operator==(const Fingerprint& other) const {
    return hash_.size() == other.hash_.size() && hash_.value() == other.hash_.value();
  }
  bool operator!=(const Fingerprint& other) const { return !(*this == other); }

 private:
  KeyedHash hash_;
};

#endif  // COURSES_BASE_FINGERPRINT_H_
