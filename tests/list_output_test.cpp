// The data file's lines reach the buffer exactly, wherever a line falls in the writer's own
// space, and a buffer that takes fewer bytes than it was handed is never taken for a whole list.
#include "list/list_output.h"

#include <cstdint>
#include <limits>
#include <streambuf>
#include <string>

#include <gtest/gtest.h>

namespace {

// A stream buffer that keeps at most `limit` bytes and takes no more after them.
class LimitedBuffer : public std::streambuf {
 public:
  explicit LimitedBuffer(size_t limit) : limit_(limit) {}
  const std::string& kept() const { return kept_; }

 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    const size_t take = std::min(static_cast<size_t>(size), limit_ - kept_.size());
    kept_.append(data, take);
    return static_cast<std::streamsize>(take);
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof()) || kept_.size() == limit_) {
      return traits_type::eof();
    }
    kept_ += traits_type::to_char_type(c);
    return c;
  }

 private:
  size_t limit_;
  std::string kept_;
};

// Names of every length up to a few dozen bytes and numbers of every width, in turns, so that
// both kinds of line meet the end of the writer's space at every offset; then lines longer
// than all of it. Writes them to `out` and returns the bytes they should make.
std::string writeLines(ListOutput& out, const std::string& lineEnd) {
  const int64_t numbers[] = {0,          7,           -1,      93,
                             2147483647, -2147483648, 1000000, std::numeric_limits<int64_t>::min()};
  std::string expected;
  for (size_t i = 0; i < 40000; ++i) {
    const std::string name(i % 37, static_cast<char>('A' + i % 26));
    out.line(name);
    expected += name + lineEnd;
    const int64_t number = numbers[i % (sizeof numbers / sizeof numbers[0])];
    out.number(number);
    expected += std::to_string(number) + lineEnd;
  }
  for (const size_t size : {size_t{16 << 10}, size_t{(16 << 10) - 1}, size_t{100000}}) {
    const std::string name(size, '\xA4');
    out.line(name);
    out.line("");
    expected += name + lineEnd + lineEnd;
  }
  return expected;
}

TEST(ListOutput, EveryLineExactlyWhereverItFalls) {
  for (const std::string lineEnd : {"\n", "\r\n"}) {
    LimitedBuffer buffer(std::numeric_limits<size_t>::max());
    ListOutput out(buffer, lineEnd);
    const std::string expected = writeLines(out, lineEnd);
    EXPECT_TRUE(out.finish());
    EXPECT_EQ(buffer.kept(), expected) << "line end of " << lineEnd.size() << " bytes";
  }
}

TEST(ListOutput, ABufferThatTakesLessIsTold) {
  LimitedBuffer unlimited(std::numeric_limits<size_t>::max());
  ListOutput all(unlimited, "\n");
  const size_t total = writeLines(all, "\n").size();
  for (const size_t limit : {size_t{0}, size_t{1}, size_t{16 << 10}, total / 2, total - 1, total}) {
    LimitedBuffer buffer(limit);
    ListOutput out(buffer, "\n");
    writeLines(out, "\n");
    EXPECT_EQ(out.finish(), limit == total) << "a buffer that takes " << limit << " bytes";
  }
}

}  // namespace
