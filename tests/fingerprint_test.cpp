// The fingerprint tells two versions of a file apart: every byte counts, wherever it stands and
// however the bytes were handed over.
#include "fingerprint.h"

#include <cstdint>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "data_reader.h"
#include "test_support.h"

namespace {

Fingerprint of(const std::string& bytes) {
  Fingerprint fingerprint;
  fingerprint.add(bytes.data(), bytes.size());
  return fingerprint;
}

// The fingerprint that the data reader takes of a whole file.
Fingerprint readOf(const std::string& file) {
  std::istringstream in(file);
  DataReader reader(in);
  reader.skipToEnd();
  return reader.bytesSoFar().fingerprint;
}

TEST(Fingerprint, EveryByteOfEveryShortRunCounts) {
  for (size_t size = 1; size <= 17; ++size) {
    const std::string bytes(size, 'a');
    for (size_t at = 0; at < size; ++at) {
      std::string changed = bytes;
      changed[at] = 'b';
      EXPECT_NE(of(changed), of(bytes)) << "byte " << at << " of " << size;
    }
    EXPECT_NE(of(bytes + 'a'), of(bytes)) << "one byte more than " << size;
  }
}

TEST(Fingerprint, PiecesAddUpToTheWhole) {
  const std::string bytes = "0123456789abcdefghij";
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    Fingerprint pieces;
    pieces.add(bytes.data(), cut);
    pieces.add(bytes.data() + cut, bytes.size() - cut);
    EXPECT_EQ(pieces, of(bytes)) << "cut at " << cut;
  }
}

TEST(Fingerprint, EveryByteOfAFilesLastLineCounts) {
  const std::string file = sampleUniversity();
  const size_t lastLine = file.rfind('\n', file.size() - 2) + 1;
  for (size_t at = lastLine; at < file.size(); ++at) {
    std::string changed = file;
    changed[at] = static_cast<char>(changed[at] ^ 1);
    EXPECT_NE(readOf(changed), readOf(file)) << "byte " << at - lastLine << " of the last line";
  }
}

// A hash without a key, as the change check once had: each step can be undone, so anyone who
// may write the file can craft an edit that keeps it.
constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15u;

void unkeyedMix(uint64_t& state, uint64_t word) {
  state = (state ^ word) * kMultiplier;
  state ^= state >> 32;
}

// The little-endian word `w` of `bytes`, short at the end.
uint64_t wordAt(const std::string& bytes, size_t w) {
  uint64_t word = 0;
  for (size_t i = 0; i < 8 && w * 8 + i < bytes.size(); ++i) {
    word |= uint64_t{static_cast<unsigned char>(bytes[w * 8 + i])} << (8 * i);
  }
  return word;
}

// The unkeyed state after the first `words` words of `bytes`.
uint64_t unkeyedState(const std::string& bytes, size_t words) {
  uint64_t state = 0x243F6A8885A308D3u;
  for (size_t w = 0; w < words; ++w) unkeyedMix(state, wordAt(bytes, w));
  return state;
}

uint64_t unkeyedHash(const std::string& bytes) {
  uint64_t state = unkeyedState(bytes, bytes.size() / 8);
  unkeyedMix(state, wordAt(bytes, bytes.size() / 8));
  unkeyedMix(state, bytes.size());
  return state;
}

TEST(Fingerprint, AnEditCraftedToKeepAnUnkeyedHashIsSeen) {
  const std::string file =
      "S\n1\nC\n1\nD\n1\nAbcdefghijklmnopqrstuvwxyzAbcdefghijklmnopqrstuvwxyz\n0\n0\n";
  // Two words inside the teacher's name: the first one changed, the next made to undo it.
  const size_t first = 2;
  uint64_t inverse = kMultiplier;  // the multiplier's inverse, by Newton's steps
  for (int i = 0; i < 6; ++i) inverse *= 2 - kMultiplier * inverse;
  std::string crafted;
  for (char letter = 'A'; letter <= 'Z' && crafted.empty(); ++letter) {
    std::string edit = file;
    edit.replace(first * 8, 8, std::string(8, letter));
    uint64_t target = unkeyedState(file, first + 2);
    target ^= target >> 32;
    const uint64_t word = (target * inverse) ^ unkeyedState(edit, first + 1);
    for (int i = 0; i < 8; ++i) edit[(first + 1) * 8 + i] = static_cast<char>(word >> (8 * i));
    if (edit.find('\n', first * 8) == file.find('\n', first * 8)) crafted = edit;
  }
  ASSERT_FALSE(crafted.empty());
  ASSERT_NE(crafted, file);
  ASSERT_EQ(unkeyedHash(crafted), unkeyedHash(file));  // the crafted edit fools that hash
  EXPECT_NE(of(crafted), of(file));
  EXPECT_NE(readOf(crafted), readOf(file));
}

}  // namespace
