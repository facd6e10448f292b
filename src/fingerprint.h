// Fingerprint sums up a run of bytes in their size and a 64-bit keyed hash (SipHash-1-3), so
// that two versions of a file can be told apart without keeping either: the save compares the
// data file on disk with the one that was loaded. It is built up piece by piece as the bytes
// are read.
//
// The key is chosen at random once for each run of the program and never shown, so a change
// to the file cannot be crafted to keep the fingerprint: every fingerprint of one run uses it.
#ifndef COURSES_FINGERPRINT_H_
#define COURSES_FINGERPRINT_H_

#include <cstddef>
#include <cstdint>

class Fingerprint {
 public:
  Fingerprint();

  // Takes the next `size` bytes.
  void add(const char* data, size_t size);

  // True when both saw the same number of bytes with the same hash: the same bytes, unless
  // by a chance of about one in 2^64 that nobody without the key can raise.
  bool operator==(const Fingerprint& other) const;
  bool operator!=(const Fingerprint& other) const { return !(*this == other); }

  // The keyed hash of `size` bytes at `data` alone, with this run's key: for a table of names
  // that nobody can fill with names crafted to collide.
  static uint64_t hashOf(const char* data, size_t size);

 private:
  void mix(uint64_t word);
  uint64_t hash() const;

  uint64_t v_[4];
  uint64_t size_ = 0;
  uint64_t partial_ = 0;  // the bytes of a word that the next add() completes
};

#endif  // COURSES_FINGERPRINT_H_
