#include "history/gzip_file.h"

#include <zlib.h>
#ifdef COURSES_ISAL
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#endif

#include <algorithm>
#include <new>
#include <vector>

#include "files/file_io.h"

namespace {

// gzip's own header and trailer around a raw deflate stream.
constexpr int kGzipWindow = 15 + 16;
// Fast rather than small: a version is kept before a save, and the history is bounded.
constexpr int kLevel = Z_BEST_SPEED;
constexpr size_t kChunk = 256 << 10;

// zlib's memory, from the program's own allocator: a lack of it is the same failure wherever it
// happens.
voidpf allocate(voidpf, uInt items, uInt size) {
  return ::operator new(static_cast<size_t>(items) * size, std::nothrow);
}
void release(voidpf, voidpf address) { ::operator delete(address); }

// The deflate or inflate stream of one call, ended whatever happens.
class Stream {
 public:
  explicit Stream(bool writing) : writing_(writing) {
    z.zalloc = allocate;
    z.zfree = release;
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  ~Stream() {
    if (started_) writing_ ? deflateEnd(&z) : inflateEnd(&z);
  }
  // True when zlib took the stream; false also when it had no memory for it.
  bool start() {
    const int result =
        writing_ ? deflateInit2(&z, kLevel, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY)
                 : inflateInit2(&z, kGzipWindow);
    if (result == Z_MEM_ERROR) throw std::bad_alloc();
    started_ = result == Z_OK;
    return started_;
  }
  z_stream z{};

 private:
  bool writing_;
  bool started_ = false;
};

// The file that a version is written to, which is synced once whole: its bytes set out for the
// disk every few MiB, while the rest is still being compressed.
class Output {
 public:
  explicit Output(int fd) : fd_(fd) {}
  // True when all `size` bytes at `data` were written.
  bool write(const void* data, size_t size) {
    if (!file_io::writeAll(fd_, static_cast<const char*>(data), size)) return false;
    sync_.wrote(fd_, size);
    return true;
  }

 private:
  int fd_;
  file_io::SyncAsWritten sync_;
};

// Compresses the next `size` bytes at `data` into `out`, written to `file` as it fills; the
// last with `flush` Z_FINISH. False when a write failed.
bool deflateTo(Output& file, z_stream& z, const char* data, size_t size, int flush,
               std::vector<char>& out) {
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  z.avail_in = static_cast<uInt>(size);
  do {
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, flush) == Z_STREAM_ERROR) return false;
    const size_t made = out.size() - z.avail_out;
    if (!file.write(out.data(), made)) return false;
  } while (z.avail_out == 0 || z.avail_in != 0);
  return true;
}

#ifdef COURSES_ISAL
// ISA-L's deflate at its level 1, several times zlib's speed for a file of the same gzip form:
// a version is kept while the person waits for the save. Writes what `z` made into `out` to
// `file`, then rewinds `out`.
bool drain(Output& file, isal_zstream& z, std::vector<uint8_t>& out) {
  const size_t made = out.size() - z.avail_out;
  z.next_out = out.data();
  z.avail_out = static_cast<uint32_t>(out.size());
  return file.write(out.data(), made);
}

// Compresses the next `size` bytes at `data`, the last ones when `last`.
bool deflateTo(Output& file, isal_zstream& z, const char* data, size_t size, bool last,
               std::vector<uint8_t>& out) {
  z.next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(data));
  z.avail_in = static_cast<uint32_t>(size);
  z.end_of_stream = last ? 1 : 0;
  do {
    if (isal_deflate(&z) != COMP_OK || !drain(file, z, out)) return false;
  } while (z.avail_in != 0 || (last && z.internal_state.state != ZSTATE_END));
  return true;
}

// The gzip file of `source`, made by ISA-L.
bool writeFast(int fd, const ByteSource& source, const std::string& comment, uint32_t time) {
  Output file(fd);
  std::vector<char> text(comment.begin(), comment.end());
  text.push_back('\0');
  isal_gzip_header header;
  isal_gzip_header_init(&header);
  header.time = time;
  header.os = 3;  // Unix: the bytes are kept as they are
  header.comment = text.data();
  header.comment_buf_len = static_cast<uint32_t>(text.size());
  std::vector<uint8_t> level(ISAL_DEF_LVL1_DEFAULT);
  std::vector<uint8_t> out(kChunk + text.size() + 64);  // the header fits whole
  isal_zstream z;
  isal_deflate_init(&z);
  z.level = 1;
  z.level_buf = level.data();
  z.level_buf_size = static_cast<uint32_t>(level.size());
  z.gzip_flag = IGZIP_GZIP_NO_HDR;  // the header written here, the trailer by ISA-L
  z.next_out = out.data();
  z.avail_out = static_cast<uint32_t>(out.size());
  if (isal_write_gzip_header(&z, &header) != 0 || !drain(file, z, out)) return false;
  const ByteSink compress = [&](const char* data, size_t size) {
    return deflateTo(file, z, data, size, false, out);
  };
  return source(compress) && deflateTo(file, z, nullptr, 0, true, out);
}
#endif

// A stream that inflates one member, and takes its header's comment into a space of its own as
// the header passes.
struct Inflating {
  // True when the stream is ready for the member's first byte.
  bool start() {
    if (!stream.start()) return false;
    header.comment = reinterpret_cast<Bytef*>(text.data());
    header.comm_max = static_cast<uInt>(gzip_file::kLongestComment);
    return inflateGetHeader(&stream.z, &header) == Z_OK;
  }
  // The header's comment, once the header has passed (header.done is 1).
  std::string comment() const {
    return std::string(
        text.data(),
        static_cast<size_t>(std::find(text.begin(), text.end() - 1, '\0') - text.begin()));
  }

  Stream stream{false};
  gz_header header{};
  std::vector<char> text = std::vector<char>(gzip_file::kLongestComment + 1, '\0');
};

// Where inflate puts what it makes: straight into the bytes wanted, grown as they fill, or
// into a piece of its own that each call overwrites when none are. It makes room for no more
// than the most bytes wanted and one more, the byte that shows there are more.
class Inflated {
 public:
  Inflated(std::string* bytes, uint64_t room) : bytes_(bytes), room_(room) {
    if (bytes_ == nullptr) {
      piece_.resize(kChunk);
    } else {
      bytes_->clear();
      bytes_->resize(kChunk);  // the header's comment, which tells the most, comes first
    }
  }
  void limit(uint64_t most) {
    most_ = most;
    room_ = std::min(room_, most);
  }
  // Room for the next call's bytes.
  void give(z_stream& z) {
    if (bytes_ == nullptr) {
      z.next_out = reinterpret_cast<Bytef*>(piece_.data());
      z.avail_out = static_cast<uInt>(std::min<uint64_t>(piece_.size(), most_ + 1 - used_));
      return;
    }
    if (used_ == bytes_->size()) {
      uint64_t size = used_ < room_ ? room_ : used_ + std::min<size_t>(used_, 1 << 30);
      size = std::min<uint64_t>(std::max<uint64_t>(size, used_ + 1), most_ + 1);
      bytes_->resize(static_cast<size_t>(size));
    }
    z.next_out = reinterpret_cast<Bytef*>(&(*bytes_)[used_]);
    z.avail_out = static_cast<uInt>(std::min<size_t>(bytes_->size() - used_, 1 << 30));
  }
  // Counts what the call made in the room it was given: `given` bytes, of which the stream
  // left some.
  void took(const z_stream& z, uInt given) { used_ += given - z.avail_out; }
  // True when more bytes came than the most wanted.
  bool tooMany() const { return used_ > most_; }
  void finish() {
    if (bytes_ != nullptr) bytes_->resize(used_);
  }

 private:
  std::string* bytes_;
  uint64_t room_;  // made at once when the first bytes come
  uint64_t most_ = UINT64_MAX - 1;
  std::vector<char> piece_;
  uint64_t used_ = 0;
};

// Reads the trailer of the gzip file at `fd`, of `fileSize` bytes: kWhole when it was read,
// kCut when the file ends first, kUnreadable when reading failed.
gzip_file::Read readTrailer(int fd, uint64_t fileSize, gzip_file::Trailer& trailer) {
  unsigned char tail[8];
  if (fileSize < 8 || !file_io::seekTo(fd, fileSize - 8)) return gzip_file::Read::kCut;
  size_t have = 0;
  while (have < sizeof tail) {
    const long long got =
        file_io::readSome(fd, reinterpret_cast<char*>(tail) + have, sizeof tail - have);
    if (got < 0) return gzip_file::Read::kUnreadable;
    if (got == 0) return gzip_file::Read::kCut;
    have += static_cast<size_t>(got);
  }
  const auto word = [&tail](int at) {
    return uint32_t{tail[at]} | uint32_t{tail[at + 1]} << 8 | uint32_t{tail[at + 2]} << 16 |
           uint32_t{tail[at + 3]} << 24;
  };
  trailer.crc32 = word(0);
  trailer.size = word(4);
  return gzip_file::Read::kWhole;
}

// The length (modulo 2^32) that the trailer of the gzip file at `fd`, of `fileSize` bytes,
// gives its bytes, as a size to make room for at once: never more than eight times the file,
// whatever a damaged trailer says (bytes that deflate shrank more are given room as they
// come); 0 when it cannot be read. The file is then read again from its first byte; false
// when it cannot be.
bool trailerSize(int fd, uint64_t fileSize, uint32_t& size) {
  size = 0;
  gzip_file::Trailer trailer;
  if (readTrailer(fd, fileSize, trailer) == gzip_file::Read::kWhole) {
    size = static_cast<uint32_t>(std::min<uint64_t>(trailer.size, fileSize * 8));
  }
  return file_io::seekStart(fd);
}

}  // namespace

namespace gzip_file {

uint32_t crcOf(uint32_t crc, const char* data, size_t size) {
#ifdef COURSES_ISAL
  return crc32_gzip_refl(crc, reinterpret_cast<const unsigned char*>(data), size);
#else
  for (size_t at = 0; at < size;) {
    const size_t take = std::min<size_t>(size - at, 1u << 30);
    crc = static_cast<uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(data + at), static_cast<uInt>(take)));
    at += take;
  }
  return crc;
#endif
}

bool write(int fd, const ByteSource& source, const std::string& comment, uint32_t time) {
#ifdef COURSES_ISAL
  return writeFast(fd, source, comment, time);
#endif
  Stream stream(true);
  if (!stream.start()) return false;
  gz_header header{};
  header.time = time;
  header.os = 3;  // Unix: the bytes are kept as they are
  std::vector<char> text(comment.begin(), comment.end());
  text.push_back('\0');
  header.comment = reinterpret_cast<Bytef*>(text.data());
  if (deflateSetHeader(&stream.z, &header) != Z_OK) return false;
  std::vector<char> out(kChunk);
  Output file(fd);
  const ByteSink compress = [&](const char* data, size_t size) {
    return deflateTo(file, stream.z, data, size, Z_NO_FLUSH, out);
  };
  return source(compress) && deflateTo(file, stream.z, nullptr, 0, Z_FINISH, out);
}

Read read(int fd, uint64_t fileSize, std::string& comment, std::string* bytes,
          const MostBytes& most) {
  comment.clear();
  uint32_t expected = 0;
  if (bytes != nullptr && !trailerSize(fd, fileSize, expected)) return Read::kUnreadable;
  Inflating inflating;
  if (!inflating.start()) return Read::kDamaged;
  Stream& stream = inflating.stream;
  const gz_header& header = inflating.header;
  std::vector<char> in(kChunk);
  Inflated out(bytes, expected);
  int result = Z_OK;
  bool ended = false;      // the file ended
  bool gotHeader = false;  // its comment is taken
  while (result != Z_STREAM_END) {
    if (stream.z.avail_in == 0) {
      const long long got = file_io::readSome(fd, in.data(), in.size());
      if (got < 0) return Read::kUnreadable;
      if (got == 0) ended = true;
      stream.z.next_in = reinterpret_cast<Bytef*>(in.data());
      stream.z.avail_in = static_cast<uInt>(got);
    }
    out.give(stream.z);
    const uInt given = stream.z.avail_out;
    result = inflate(&stream.z, Z_NO_FLUSH);
    out.took(stream.z, given);
    if (header.done == 1 && !gotHeader) {
      gotHeader = true;
      comment = inflating.comment();
      out.limit(most(comment));
    }
    if (out.tooMany()) return Read::kLonger;
    if (result == Z_MEM_ERROR) throw std::bad_alloc();
    if (result == Z_BUF_ERROR && ended) return Read::kCut;
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) return Read::kDamaged;
  }
  out.finish();
  // One member and nothing after it: anything more is not what was written.
  char more;
  if (stream.z.avail_in != 0) return Read::kDamaged;
  const long long got = file_io::readSome(fd, &more, 1);
  if (got < 0) return Read::kUnreadable;
  return got == 0 ? Read::kWhole : Read::kDamaged;
}

Read look(int fd, uint64_t fileSize, std::string& comment, Trailer& trailer) {
  comment.clear();
  Inflating inflating;
  if (!inflating.start()) return Read::kDamaged;
  Stream& stream = inflating.stream;
  const gz_header& header = inflating.header;
  // Byte by byte, so that inflate stops at the header's end and takes none of the data.
  char byte = 0;
  char out = 0;
  while (header.done == 0) {
    const long long got = file_io::readSome(fd, &byte, 1);
    if (got < 0) return Read::kUnreadable;
    if (got == 0) return Read::kCut;
    stream.z.next_in = reinterpret_cast<Bytef*>(&byte);
    stream.z.avail_in = 1;
    stream.z.next_out = reinterpret_cast<Bytef*>(&out);
    stream.z.avail_out = 1;
    const int result = inflate(&stream.z, Z_BLOCK);
    if (result == Z_MEM_ERROR) throw std::bad_alloc();
    if (result != Z_OK && result != Z_BUF_ERROR) return Read::kDamaged;
  }
  if (header.done != 1) return Read::kDamaged;  // not a gzip header
  comment = inflating.comment();
  return readTrailer(fd, fileSize, trailer);
}

}  // namespace gzip_file
