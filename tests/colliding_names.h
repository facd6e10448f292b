// Names crafted to collide under the C++ library's unkeyed hash of strings, as someone who may
// write the list could craft them: for the test that the program's tables are not keyed by it,
// and for the benchmark's attack.
#ifndef COURSES_TESTS_COLLIDING_NAMES_H_
#define COURSES_TESTS_COLLIDING_NAMES_H_

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// `count` names that all have one hash under the C++ library's hash of strings, whatever its
// seed, so that they share a slot in every table of it. That hash (64-bit libstdc++) mixes each
// 8 bytes alone, invertibly, and a difference in the top bit alone passes its multiplication
// unchanged: two blocks whose mixes differ only there, followed by two whose mixes differ
// only there too, leave the same hash. Each name is a string of such pairs, each either way;
// only blocks of whole Big5 characters are used.
inline std::vector<std::string> collidingNames(int count) {
  constexpr uint64_t kMul = 0xc6a4a7935bd1e995u;
  uint64_t inverse = kMul;
  for (int i = 0; i < 5; ++i) inverse *= 2 - kMul * inverse;
  const auto mix = [](uint64_t k) {
    k *= kMul;
    return (k ^ (k >> 47)) * kMul;
  };
  const auto unmix = [inverse](uint64_t y) {
    y *= inverse;
    return (y ^ (y >> 47)) * inverse;
  };
  // True, with its bytes added to `bytes`, when the 8 bytes of `word` are whole characters
  // of Big5 (printable ASCII, or a common character), so that the names are editable text.
  const auto block = [](uint64_t word, std::string& bytes) {
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(word >> (8 * i));
    for (int i = 0; i < 8; ++i) {
      if (b[i] > 0x20 && b[i] < 0x7f) continue;
      const bool trail = i + 1 < 8 && ((b[i + 1] >= 0x40 && b[i + 1] <= 0x7e) ||
                                       (b[i + 1] >= 0xa1 && b[i + 1] <= 0xfe));
      if (b[i] < 0xa4 || b[i] > 0xc5 || !trail) return false;
      ++i;
    }
    bytes.append(reinterpret_cast<const char*>(b), 8);
    return true;
  };
  constexpr uint64_t kTop = uint64_t{1} << 63;
  std::mt19937_64 random(1);
  // Adds to `plain` and to `other` two blocks of whole characters whose mixes differ in the
  // top bit alone.
  const auto twoBlocks = [&](std::string& plain, std::string& other) {
    for (;;) {
      const uint64_t word = random();
      std::string first, second;
      if (block(word, first) && block(unmix(mix(word) ^ kTop), second)) {
        plain += first;
        other += second;
        return;
      }
    }
  };
  std::vector<std::string> names = {""};
  while (static_cast<int>(names.size()) < count) {
    std::string plain, other;
    twoBlocks(plain, other);
    twoBlocks(plain, other);
    std::vector<std::string> longer;
    for (const std::string& name : names) {
      longer.push_back(name + plain);
      longer.push_back(name + other);
    }
    names.swap(longer);
  }
  names.resize(static_cast<size_t>(count));
  return names;
}

#endif  // COURSES_TESTS_COLLIDING_NAMES_H_
