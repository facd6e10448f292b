// MoCatalog reads a message catalog compiled by msgfmt (the .mo format: a header, then two
// tables of lengths and offsets, the original strings' sorted by their bytes) from bytes that
// it does not own, for a program that has no gettext of the system's to read it (Windows).
// Nothing is copied: a translation points into the bytes, which must outlive the catalog.
#ifndef COURSES_BASE_MO_CATALOG_H_
#define COURSES_BASE_MO_CATALOG_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

class MoCatalog {
 public:
  // An empty catalog: every lookup finds nothing.
  MoCatalog() = default;
  // The catalog in `bytes`; valid() is false when they are not a whole one.
  MoCatalog(const unsigned char* bytes, size_t size);

  bool valid() const { return count_ > 0; }
  // How many messages it holds, its header among them.
  uint32_t size() const { return count_; }
  // The original (msgid) and the translation (msgstr) of message `index`, in the order of the
  // table; for a plural, every form, each ended by a zero byte but the last.
  std::string_view original(uint32_t index) const { return entry(originals_, index); }
  std::string_view translation(uint32_t index) const { return entry(translations_, index); }

  // The translation of `english` (for a plural, its first form, and the form for `n` among
  // several: the first for 1, the second for any other); null when the catalog has none, or
  // only an empty one.
  const char* find(const char* english, unsigned long n = 1) const;

 private:
  uint32_t word(size_t at) const;
  std::string_view entry(size_t table, uint32_t index) const;

  const unsigned char* bytes_ = nullptr;
  bool swapped_ = false;  // written on a machine of the other byte order
  uint32_t count_ = 0;
  size_t originals_ = 0;
  size_t translations_ = 0;
};

#endif  // COURSES_BASE_MO_CATALOG_H_
