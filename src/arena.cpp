#include "arena.h"

namespace {
// The first block of each kind; later ones grow with the school. Pages of a block that are
// not yet handed out are not touched, so a small school does not pay for them.
constexpr size_t kFirstBlock = 64 << 10;
}  // namespace

Arena::Arena() : records_(kFirstBlock), names_(kFirstBlock) {}

Name Arena::keep(std::string_view bytes) {
  if (bytes.empty()) return Name();
  const size_t size = Name::keptSize(bytes.size());
  return Name::keepAt(static_cast<char*>(names_.allocate(size, 1)), bytes);
}
