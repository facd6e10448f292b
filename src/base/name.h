// Name is a name or a code as a record holds it: a handle to bytes that the school's Arena keeps
// for as long as the school lives, so a record never owns or copies its names. It is one
// pointer wide, since a million courses hold three names each; view() reads its bytes.
#ifndef COURSES_BASE_NAME_H_
#define COURSES_BASE_NAME_H_

#include <cstddef>
#include <cstring>
#include <ostream>
#include <string_view>

class Name {
 public:
  // The empty name.
  Name() : kept_(kEmpty) {}

  // The name's bytes, exactly as they were kept.
  std::string_view view() const {
    const auto length = static_cast<unsigned char>(kept_[0]);
    if (length != kLong) return std::string_view(kept_ + 1, length);
    size_t size;
    std::memcpy(&size, kept_ + 1, sizeof size);
    return std::string_view(kept_ + 1 + sizeof size, size);
  }
  // Where the name is kept, for a hint to bring it near before it is read.
  const void* place() const { return kept_; }

  // A name reads as its bytes wherever a std::string_view is wanted.
  operator std::string_view() const { return view(); }

  // The space that a name of `size` bytes takes where it is kept.
  static size_t keptSize(size_t size) { return size < kLong ? 1 + size : 1 + sizeof size + size; }
  // Writes `bytes` to `place`, which has keptSize(bytes.size()) bytes and must stay as long as
  // the name is used, and returns the name of them there.
  static Name keepAt(char* place, std::string_view bytes) {
    const size_t size = bytes.size();
    char* at = place;
    if (size < kLong) {
      *at++ = static_cast<char>(size);
    } else {
      *at++ = static_cast<char>(kLong);
      std::memcpy(at, &size, sizeof size);
      at += sizeof size;
    }
    if (size > 0) std::memcpy(at, bytes.data(), size);
    return Name(place);
  }

  friend bool operator==(Name name, std::string_view bytes) { return name.view() == bytes; }
  friend bool operator==(std::string_view bytes, Name name) { return name.view() == bytes; }
  friend bool operator!=(Name name, std::string_view bytes) { return name.view() != bytes; }
  friend bool operator!=(std::string_view bytes, Name name) { return name.view() != bytes; }
  // Prints the bytes as a string would be printed, in the stream's field width.
  friend std::ostream& operator<<(std::ostream& out, Name name) { return out << name.view(); }

 private:
  // The length byte that says a size_t with the length follows.
  static constexpr unsigned char kLong = 255;
  static constexpr char kEmpty[1] = {0};

  explicit Name(const char* kept) : kept_(kept) {}

  // A length byte (or kLong and a size_t), then the bytes.
  const char* kept_;
};

#endif  // COURSES_BASE_NAME_H_
