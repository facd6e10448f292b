// Any bytes as a kept version's gzip file: reading them never crashes, hangs or allocates by
// a count that the file claims; a record that reads is written back the same. And any bytes
// with a comment, written as a version, read back whole as the very same bytes and comment.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "history/gzip_file.h"
#include "history/version_record.h"

namespace {

void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "version fuzzer: %s\n", what);
    std::abort();
  }
}

// A new file that holds nothing yet, removed when it is closed.
class Scratch {
 public:
  Scratch() : file_(std::tmpfile()) { check(file_ != nullptr, "no temporary file"); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() { std::fclose(file_); }
  int fd() const { return ::fileno(file_); }

 private:
  FILE* file_;
};

void readAsVersion(const std::string& bytes) {
  const Scratch scratch;
  const int fd = scratch.fd();
  check(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "write");
  check(::lseek(fd, 0, SEEK_SET) == 0, "seek");
  std::string comment, kept;
  // As the program reads one: no more than its record's length and a byte, none without one.
  const gzip_file::MostBytes most = [](const std::string& comment) -> uint64_t {
    VersionRecord record;
    return VersionRecord::fromText(comment, record) ? record.bytes + 1 : 0;
  };
  const gzip_file::Read read = gzip_file::read(fd, bytes.size(), comment, &kept, most);
  check(read != gzip_file::Read::kWhole || kept.size() <= most(comment), "read past its most");
  VersionRecord record;
  if (VersionRecord::fromText(comment, record)) {
    VersionRecord again;
    check(VersionRecord::fromText(record.text(), again), "a record's own text does not read");
    check(again.text() == record.text(), "a record's text does not come back the same");
  }
}

void writeAndReadBack(const std::string& bytes) {
  // The first byte tells how much of the rest is the comment (which holds no NUL).
  const size_t length = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]);
  std::string comment = bytes.substr(bytes.empty() ? 0 : 1, length);
  for (char& c : comment) c = c == '\0' ? ' ' : c;
  const std::string data = bytes.size() > 1 + length ? bytes.substr(1 + length) : "";
  const Scratch scratch;
  const int fd = scratch.fd();
  // Handed over in pieces of ever other sizes, as a file is read.
  const ByteSource source = [&data](const ByteSink& sink) {
    for (size_t at = 0, piece = 1; at < data.size(); at += piece, piece = piece * 3 % 4096 + 1) {
      if (!sink(data.data() + at, std::min(piece, data.size() - at))) return false;
    }
    return true;
  };
  check(gzip_file::write(fd, source, comment, 12345), "a version was not written");
  const off_t written = ::lseek(fd, 0, SEEK_END);
  check(written >= 0 && ::lseek(fd, 0, SEEK_SET) == 0, "seek");
  std::string readComment, readData;
  const gzip_file::MostBytes exactly = [&data](const std::string&) { return data.size(); };
  check(gzip_file::read(fd, static_cast<uint64_t>(written), readComment, &readData, exactly) ==
            gzip_file::Read::kWhole,
        "a version written does not read back whole");
  check(readComment == comment, "the comment changed");
  check(readData == data, "the bytes changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  readAsVersion(bytes);
  writeAndReadBack(bytes);
  return 0;
}
