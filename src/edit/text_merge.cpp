#include "edit/text_merge.h"

#include <dtl.hpp>

#include <algorithm>
#include <vector>

namespace text_merge {

namespace {

using Lines = std::vector<std::string_view>;

// Lines [base, base + baseCount) of the base became lines [side, side + sideCount) of a side.
struct Hunk {
  long base, baseCount, side, sideCount;
};

// A part of the merge: lines [i1, i1 + chg1) of mine and [i2, i2 + chg2) of theirs, which
// stand for the same lines of the base. What to take there: both sides, marked (kConflict); mine;
// theirs; or nothing but mine, where both sides read the same (kSame).
struct Part {
  enum Mode { kConflict = 0, kMine = 1, kTheirs = 2, kSame = 4 } mode;
  // Signed: where a part is made one with the one before, only its ends count, and a start
  // taken from a later change's offset may come before the first line.
  long i1, chg1, i2, chg2;
};

// Makes `last` reach to the end of `part`, which comes after it.
void extend(Part& last, const Part& part) {
  last.chg1 = part.i1 + part.chg1 - last.i1;
  last.chg2 = part.i2 + part.chg2 - last.i2;
}

// Where `side` differs from `base`, in order: the shortest edit between them, after the lines
// they share at their start and at their end.
std::vector<Hunk> differences(const Lines& base, const Lines& side) {
  size_t start = 0;
  while (start < base.size() && start < side.size() && base[start] == side[start]) ++start;
  size_t end = 0;
  while (end < base.size() - start && end < side.size() - start &&
         base[base.size() - 1 - end] == side[side.size() - 1 - end]) {
    ++end;
  }
  const Lines from(base.begin() + start, base.end() - end);
  const Lines to(side.begin() + start, side.end() - end);
  dtl::Diff<std::string_view> diff(from, to);
  diff.compose();
  std::vector<Hunk> hunks;
  long b = static_cast<long>(start), s = static_cast<long>(start);
  bool open = false;
  for (const auto& step : diff.getSes().getSequence()) {
    if (step.second.type == dtl::SES_COMMON) {
      ++b;
      ++s;
      open = false;
      continue;
    }
    if (!open) hunks.push_back(Hunk{b, 0, s, 0});
    open = true;
    if (step.second.type == dtl::SES_DELETE) {
      ++b;
      ++hunks.back().baseCount;
    } else {
      ++s;
      ++hunks.back().sideCount;
    }
  }
  return hunks;
}

// Adds `part` after the last of `parts`, one with it where they overlap or touch on either side:
// what changed there on both sides is then a conflict.
void append(std::vector<Part>& parts, const Part& part) {
  if (!parts.empty()) {
    Part& last = parts.back();
    if (part.i1 <= last.i1 + last.chg1 || part.i2 <= last.i2 + last.chg2) {
      if (part.mode != last.mode) last.mode = Part::kConflict;
      extend(last, part);
      return;
    }
  }
  parts.push_back(part);
}

// A change of one side where the other has none: `offset` takes a line of the base to the
// other side's line.
Part mineOnly(const Hunk& h, long offsetTheirs) {
  return Part{Part::kMine, h.side, h.sideCount, h.base + offsetTheirs, h.baseCount};
}
Part theirsOnly(const Hunk& h, long offsetMine) {
  return Part{Part::kTheirs, h.base + offsetMine, h.baseCount, h.side, h.sideCount};
}

// The smallest part that holds both `m`, of mine, and `t`, of theirs, which overlap or touch.
Part bothChanged(const Hunk& m, const Hunk& t) {
  const long i0 = std::min(m.base, t.base);
  const long end0 = std::max(m.base + m.baseCount, t.base + t.baseCount);
  const long i1 = m.side - (m.base - i0), i2 = t.side - (t.base - i0);
  return Part{Part::kConflict, i1, m.side + m.sideCount + (end0 - (m.base + m.baseCount)) - i1, i2,
              t.side + t.sideCount + (end0 - (t.base + t.baseCount)) - i2};
}

bool sameLines(const Lines& a, long i, const Lines& b, long j, long count) {
  return std::equal(a.begin() + i, a.begin() + i + count, b.begin() + j);
}

// The parts where mine or theirs differ from the base, in order.
std::vector<Part> partsOf(const Lines& b, const Lines& a, const Lines& c) {
  const std::vector<Hunk> mine = differences(b, a), theirs = differences(b, c);
  std::vector<Part> parts;
  size_t m = 0, t = 0;
  while (m < mine.size() && t < theirs.size()) {
    const Hunk& x = mine[m];
    const Hunk& y = theirs[t];
    if (x.base + x.baseCount < y.base) {
      append(parts, mineOnly(x, y.side - y.base));
      ++m;
      continue;
    }
    if (y.base + y.baseCount < x.base) {
      append(parts, theirsOnly(y, x.side - x.base));
      ++t;
      continue;
    }
    // The same change on both sides needs nothing: mine has it.
    if (x.base != y.base || x.baseCount != y.baseCount || x.sideCount != y.sideCount ||
        !sameLines(a, x.side, c, y.side, x.sideCount)) {
      append(parts, bothChanged(x, y));
    }
    const long endMine = x.base + x.baseCount, endTheirs = y.base + y.baseCount;
    if (endMine >= endTheirs) ++t;
    if (endTheirs >= endMine) ++m;
  }
  const auto size = [](const Lines& lines) { return static_cast<long>(lines.size()); };
  for (; m < mine.size(); ++m) append(parts, mineOnly(mine[m], size(c) - size(b)));
  for (; t < theirs.size(); ++t) append(parts, theirsOnly(theirs[t], size(a) - size(b)));
  return parts;
}

// Each conflict narrowed to the lines where its two sides differ: the lines both sides hold
// alike split it, and one whose sides are alike is none.
std::vector<Part> narrowed(const std::vector<Part>& parts, const Lines& a, const Lines& c) {
  std::vector<Part> result;
  for (const Part& part : parts) {
    if (part.mode != Part::kConflict || part.chg1 == 0 || part.chg2 == 0) {
      result.push_back(part);
      continue;
    }
    const Lines mine(a.begin() + part.i1, a.begin() + part.i1 + part.chg1);
    const Lines theirs(c.begin() + part.i2, c.begin() + part.i2 + part.chg2);
    const std::vector<Hunk> apart = differences(mine, theirs);
    if (apart.empty()) {
      result.push_back(Part{Part::kSame, part.i1, part.chg1, part.i2, part.chg2});
    }
    for (const Hunk& h : apart) {
      result.push_back(
          Part{Part::kConflict, part.i1 + h.base, h.baseCount, part.i2 + h.side, h.sideCount});
    }
  }
  return result;
}

// True when a line of [from, to) holds an ASCII letter or digit.
bool holdsALetterOrDigit(const Lines& lines, long from, long to) {
  for (long i = from; i < to; ++i) {
    for (const char ch : lines[static_cast<size_t>(i)]) {
      if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) {
        return true;
      }
    }
  }
  return false;
}

// Two conflicts with at most three lines between them, or only lines with no letter or digit,
// made one: fewer marks to read, and no more lines.
std::vector<Part> joined(const std::vector<Part>& parts, const Lines& a) {
  std::vector<Part> result;
  for (const Part& part : parts) {
    if (!result.empty() && result.back().mode == Part::kConflict && part.mode == Part::kConflict) {
      Part& last = result.back();
      const long begin = last.i1 + last.chg1, end = part.i1;
      if (end - begin <= 3 || !holdsALetterOrDigit(a, begin, end)) {
        extend(last, part);
        continue;
      }
    }
    result.push_back(part);
  }
  return result;
}

void appendLines(std::string& text, const Lines& lines, long from, long count,
                 const char* lineEnd) {
  for (long i = from; i < from + count; ++i) {
    text.append(lines[static_cast<size_t>(i)]).append(lineEnd);
  }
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
  const Lines b = linesOf(base), a = linesOf(mine), c = linesOf(theirs);
  const std::vector<Part> parts = joined(narrowed(partsOf(b, a, c), a, c), a);
  std::string text;
  conflict = false;
  long done = 0;  // the lines of mine taken so far
  for (const Part& part : parts) {
    if (part.mode == Part::kMine || part.mode == Part::kSame) continue;  // mine holds it
    appendLines(text, a, done, part.i1 - done, lineEnd);
    if (part.mode == Part::kConflict) {
      conflict = true;
      text.append(kMine).append(mineName).append(lineEnd);
      appendLines(text, a, part.i1, part.chg1, lineEnd);
      text.append(kBetween).append(lineEnd);
    }
    appendLines(text, c, part.i2, part.chg2, lineEnd);
    if (part.mode == Part::kConflict) text.append(kTheirs).append(theirsName).append(lineEnd);
    done = part.i1 + part.chg1;
  }
  appendLines(text, a, done, static_cast<long>(a.size()) - done, lineEnd);
  return text;
}

}  // namespace text_merge
