#include "base/keyed_hash.h"

#include <cstring>
#include <random>

namespace {

// This run's key: from the system's source of randomness, once.
struct Key {
  uint64_t k0, k1;
};

const Key& runKey() {
  static const Key key = [] {
    std::random_device random;
    const auto word = [&] { return (uint64_t{random()} << 32) ^ random(); };
    return Key{word(), word()};
  }();
  return key;
}

// The 8 bytes at `data` as a little-endian word: one load where the machine is little-endian.
inline uint64_t littleEndianWord(const char* data) {
  uint64_t word;
  std::memcpy(&word, data, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  return word;
}

inline uint64_t rotate(uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

inline void sipRound(uint64_t (&v)[4]) {
  v[0] += v[1];
  v[1] = rotate(v[1], 13);
  v[1] ^= v[0];
  v[0] = rotate(v[0], 32);
  v[2] += v[3];
  v[3] = rotate(v[3], 16);
  v[3] ^= v[2];
  v[0] += v[3];
  v[3] = rotate(v[3], 21);
  v[3] ^= v[0];
  v[2] += v[1];
  v[1] = rotate(v[1], 17);
  v[1] ^= v[2];
  v[2] = rotate(v[2], 32);
}

template <int kRounds>
inline void mix(uint64_t (&v)[4], uint64_t word) {
  v[3] ^= word;
  for (int i = 0; i < kRounds; ++i) sipRound(v);
  v[0] ^= word;
}

}  // namespace

template <int kCompression, int kFinish>
SipHash<kCompression, kFinish>::SipHash(uint64_t k0, uint64_t k1)
    : v_{k0 ^ 0x736f6d6570736575u, k1 ^ 0x646f72616e646f6du, k0 ^ 0x6c7967656e657261u,
         k1 ^ 0x7465646279746573u} {}

template <int kCompression, int kFinish>
void SipHash<kCompression, kFinish>::add(const char* data, size_t size) {
  // Words are taken at multiples of 8 from the first byte, whatever the pieces were.
  size_t used = size_ % 8;
  size_ += size;
  // The state in locals: the bytes read may alias any object, so a member would be stored and
  // loaded again for every word.
  uint64_t v[4] = {v_[0], v_[1], v_[2], v_[3]};
  for (; used != 0 && size > 0; --size) {
    partial_ |= uint64_t{static_cast<unsigned char>(*data++)} << (8 * used);
    if (++used == 8) {
      mix<kCompression>(v, partial_);
      partial_ = 0;
      used = 0;
    }
  }
  for (; size >= 8; size -= 8, data += 8) mix<kCompression>(v, littleEndianWord(data));
  for (int i = 0; i < 4; ++i) v_[i] = v[i];
  for (size_t i = 0; i < size; ++i) {
    partial_ |= uint64_t{static_cast<unsigned char>(data[i])} << (8 * i);
  }
}

// SipHash's finish: the last bytes with the size in the top byte, then the finishing rounds.
template <int kCompression, int kFinish>
uint64_t SipHash<kCompression, kFinish>::value() const {
  uint64_t v[4] = {v_[0], v_[1], v_[2], v_[3]};
  mix<kCompression>(v, partial_ | (size_ << 56));
  v[2] ^= 0xff;
  for (int i = 0; i < kFinish; ++i) sipRound(v);
  return v[0] ^ v[1] ^ v[2] ^ v[3];
}

template class SipHash<1, 3>;
template class SipHash<2, 4>;  // the form its authors' test values are given for

KeyedHash::KeyedHash() : SipHash(runKey().k0, runKey().k1) {}

uint64_t KeyedHash::of(const char* data, size_t size) {
  KeyedHash bytes;
  bytes.add(data, size);
  return bytes.value();
}
