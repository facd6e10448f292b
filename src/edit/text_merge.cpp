#include "edit/text_merge.h"

#include <dtl.hpp>

#include <vector>

namespace text_merge {

namespace {

void append(std::string& text, const std::vector<std::string_view>& lines, size_t from, size_t to,
            const char* lineEnd) {
  for (size_t i = from; i < to; ++i) text.append(lines[i]).append(lineEnd);
}

}  // namespace

std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string merge(std::string_view base, std::string_view mine, std::string_view theirs,
                  const char* mineName, const char* theirsName, const char* lineEnd,
                  bool& conflict) {
  const std::vector<std::string_view> b = linesOf(base), a = linesOf(mine), c = linesOf(theirs);
  dtl::Diff3<std::string_view> diff3(a, b, c);
  diff3.compose();
  conflict = !diff3.merge();
  std::string text;
  if (!conflict) {
    const std::vector<std::string_view> merged = diff3.getMergedSequence();
    append(text, merged, 0, merged.size(), lineEnd);
    return text;
  }
  // Both sides between the lines that all three share at the start and at the end.
  size_t start = 0;
  while (start < a.size() && start < b.size() && start < c.size() && a[start] == b[start] &&
         b[start] == c[start]) {
    ++start;
  }
  size_t end = 0;
  while (end < a.size() - start && end < b.size() - start && end < c.size() - start &&
         a[a.size() - 1 - end] == b[b.size() - 1 - end] &&
         b[b.size() - 1 - end] == c[c.size() - 1 - end]) {
    ++end;
  }
  append(text, a, 0, start, lineEnd);
  text.append(kMine).append(mineName).append(lineEnd);
  append(text, a, start, a.size() - end, lineEnd);
  text.append(kBetween).append(lineEnd);
  append(text, c, start, c.size() - end, lineEnd);
  text.append(kTheirs).append(theirsName).append(lineEnd);
  append(text, a, a.size() - end, a.size(), lineEnd);
  return text;
}

}  // namespace text_merge
