// The fingerprint tells two versions of a file apart: every byte counts, wherever it stands and
// however the bytes were handed over.
#include "base/fingerprint.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "base/keyed_hash.h"
#include "colliding_names.h"
#include "list/data_reader.h"
#include "list/teacher_registry.h"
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

// The rounds, the padding and the finish are SipHash's own: the values its authors give for
// SipHash-2-4 under the key 00 01 ... 0f come out, however the bytes are handed over. The run's
// hash is the same function with fewer rounds.
TEST(KeyedHash, GivesSipHashsOwnTestValues) {
  const struct {
    size_t size;  // of the message 00 01 02 ...
    uint64_t hash;
  } cases[] = {{0, 0x726fdb47dd0e0e31u}, {15, 0xa129ca6149be45e5u}};
  std::string message;
  for (char c = 0; c < 64; ++c) message += c;
  for (const auto& c : cases) {
    for (size_t cut = 0; cut <= c.size; ++cut) {
      SipHash<2, 4> hash(0x0706050403020100u, 0x0f0e0d0c0b0a0908u);
      hash.add(message.data(), cut);
      hash.add(message.data() + cut, c.size - cut);
      EXPECT_EQ(hash.value(), c.hash) << c.size << " bytes, cut at " << cut;
    }
  }
}

// A table of names from the file is keyed by the run's hash: names that all collide under the
// standard library's hash are all apart under it.
TEST(KeyedNameHash, NamesCraftedToCollideForTheStandardHashAreApart) {
  const std::vector<std::string> names = collidingNames(1024);
  ASSERT_EQ(names.size(), 1024u);
  std::set<size_t> standard, keyed;
  for (const std::string& name : names) {
    standard.insert(std::hash<std::string_view>()(name));
    keyed.insert(KeyedNameHash()(name));
  }
#if defined(__GLIBCXX__) && SIZE_MAX == UINT64_MAX
  EXPECT_EQ(standard.size(), 1u) << "the names are not crafted as the standard hash needs";
#endif
  EXPECT_EQ(keyed.size(), names.size());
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

// Names chosen so that the C++ library's unkeyed hash puts them all in the first 1,024 slots
// of a table of 2^18, as the teacher registry once hashed them, spread out under the keyed
// hash that it uses now.
TEST(TeacherRegistry, NamesCraftedToCollideUnderAnUnkeyedHashSpreadOut) {
  const auto slot = [](uint64_t hash) {
    return static_cast<uint32_t>(hash ^ (hash >> 32)) & 0x3ffff;
  };
  std::vector<std::string> crafted;
  for (uint64_t i = 0; crafted.size() < 2000; ++i) {
    const std::string name = "T" + std::to_string(i);
    if (slot(std::hash<std::string_view>()(name)) < 1024) crafted.push_back(name);
  }
  size_t stillTogether = 0;
  for (const std::string& name : crafted) {
    if ((TeacherRegistry::hashOf(name) & 0x3ffff) < 1024) ++stillTogether;
  }
  EXPECT_LT(stillTogether, 50u);  // about 8, by chance
}

// What this run's keyed hash of a name is, for the test below: shown only when asked for.
TEST(TeacherRegistry, ShowsThisRunsHashWhenAsked) {
  if (std::getenv("COURSES_SHOW_HASH") == nullptr) GTEST_SKIP() << "for the test below";
  std::printf("hash %llx\n", static_cast<unsigned long long>(TeacherRegistry::hashOf("王大明")));
}

// Each run of a program has a key of its own: two runs hash the same name apart.
TEST(TeacherRegistry, EachRunHasAKeyOfItsOwn) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const auto hashOfARun = [&] {
    const std::string command = "COURSES_SHOW_HASH=1 '" + self +
                                "' --gtest_filter=TeacherRegistry.ShowsThisRunsHashWhenAsked";
    FILE* run = ::popen(command.c_str(), "r");
    std::string printed;
    char chunk[256];
    while (run != nullptr && std::fgets(chunk, sizeof chunk, run) != nullptr) {
      if (std::strncmp(chunk, "hash ", 5) == 0) printed = chunk;
    }
    if (run != nullptr) ::pclose(run);
    return printed;
  };
  const std::string first = hashOfARun();
  ASSERT_FALSE(first.empty());
  EXPECT_NE(hashOfARun(), first);
}
