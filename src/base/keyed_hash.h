// KeyedHash sums up a run of bytes in a 64-bit hash under a key chosen at random once for each
// run of the program and never shown (SipHash-1-3). Whatever is keyed by bytes that another
// person may choose uses it: a table of names from the file, which nobody can fill with names
// crafted to collide, and the fingerprint of a file, which no change can be crafted to keep.
// It is built up piece by piece as the bytes come.
#ifndef COURSES_BASE_KEYED_HASH_H_
#define COURSES_BASE_KEYED_HASH_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

// The hash of SipHash-c-d: `kCompression` rounds for each word, `kFinish` at the end.
template <int kCompression, int kFinish>
class SipHash {
 public:
  // With the key `k0`, `k1`.
  SipHash(uint64_t k0, uint64_t k1);

  // Takes the next `size` bytes.
  void add(const char* data, size_t size);
  // The hash of all the bytes taken so far.
  uint64_t value() const;
  // How many bytes were taken.
  uint64_t size() const { return size_; }

 private:
  uint64_t v_[4];
  uint64_t size_ = 0;
  uint64_t partial_ = 0;  // the bytes of a word that the next add() completes
};

class KeyedHash : public SipHash<1, 3> {
 public:
  // With this run's key.
  KeyedHash();

  // The hash of `size` bytes at `data` alone.
  static uint64_t of(const char* data, size_t size);
};

// The hash that a standard unordered container keyed by names from the file uses: the
// standard library's own has one fixed key, so that names crafted to collide there would make
// every lookup a walk through all of them.
struct KeyedNameHash {
  size_t operator()(std::string_view name) const {
    return static_cast<size_t>(KeyedHash::of(name.data(), name.size()));
  }
};

#endif  // COURSES_BASE_KEYED_HASH_H_
