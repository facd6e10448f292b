// The gzip files of the list's kept versions, through zlib: one member each, whose header
// holds a comment (the version's record) and a time, so that zcat and any archive tool open
// them. Each function works on a descriptor that the caller opened, from its current offset.
#ifndef COURSES_HISTORY_GZIP_FILE_H_
#define COURSES_HISTORY_GZIP_FILE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/byte_source.h"

namespace gzip_file {

// The longest comment a header may hold here.
inline constexpr size_t kLongestComment = 64 << 10;

// The CRC-32 that a gzip file's trailer holds of its bytes, `crc` (0 for none yet) continued
// over the `size` bytes at `data`: ISA-L's, several times faster, where it is built in.
uint32_t crcOf(uint32_t crc, const char* data, size_t size);

// True when the bytes of `source`, compressed as they come, with `comment` (no NUL byte, at
// most kLongestComment bytes) and `time` (seconds since 1970) in the header, were all read and
// written to `fd`.
bool write(int fd, const ByteSource& source, const std::string& comment, uint32_t time);

// What reading a gzip file found.
enum class Read {
  kWhole,       // the whole member, its check sum and length right
  kCut,         // it ends before its last byte
  kDamaged,     // its bytes are not gzip, or its check sum or length is wrong
  kUnreadable,  // reading the file failed
  kLonger,      // it holds more bytes than its header's comment allows
};
// The most bytes that a gzip file whose header holds `comment` may hold.
using MostBytes = std::function<uint64_t(const std::string& comment)>;
// Reads the gzip file at `fd`, of `fileSize` bytes, from its first byte: its header's comment
// into `comment` (empty when there is none, or the header could not be read), and its bytes
// into `*bytes` unless that is null. No more than `most` allows of them is inflated, or room
// made for: a file that holds more is kLonger as soon as it shows.
Read read(int fd, uint64_t fileSize, std::string& comment, std::string* bytes,
          const MostBytes& most);

// What a gzip file says of itself without a byte of it inflated: its header's comment, and
// its trailer's CRC-32 and length (modulo 2^32) of the bytes it holds.
struct Trailer {
  uint32_t crc32 = 0;
  uint32_t size = 0;
};
// Reads the header of the gzip file at `fd`, of `fileSize` bytes, and its trailer: kWhole when
// both were read (the bytes between are not looked at), kCut when the file ends first.
Read look(int fd, uint64_t fileSize, std::string& comment, Trailer& trailer);

}  // namespace gzip_file

#endif  // COURSES_HISTORY_GZIP_FILE_H_
