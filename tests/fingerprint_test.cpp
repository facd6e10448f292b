// The fingerprint tells two versions of a file apart: every byte counts, wherever it stands and
// however the bytes were handed over.
#include "fingerprint.h"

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
  return reader.fingerprint();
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

}  // namespace
