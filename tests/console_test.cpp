// The console's answers: at most 49 bytes, never ending inside a Big5 character, and one end
// of input for every read after it.
#include "text/console.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::string chinese(int characters, const char* character = "名") {
  std::string text;
  for (int i = 0; i < characters; ++i) text += character;
  return text;
}

TEST(Console, AnAnswerNeverEndsInsideACharacter) {
  struct Case {
    const char* name;
    std::string line;
    std::string kept;
  };
  const std::vector<Case> cases = {
      {"48 bytes", chinese(24), chinese(24)},
      {"the 49th byte a lead byte, 50 bytes", chinese(25), chinese(24)},
      {"the 49th byte a lead byte, longer", chinese(30), chinese(24)},
      {"the 49th byte a trail byte, 49 bytes", "a" + chinese(24), "a" + chinese(24)},
      {"the 49th byte a trail byte, 50 bytes", "a" + chinese(24) + "b", "a" + chinese(24)},
      {"the 49th byte ASCII, 50 bytes", chinese(24) + "xy", chinese(24) + "x"},
      {"0x5C trail bytes", "a" + chinese(25, "功"), "a" + chinese(24, "功")},
      {"49 bytes ending in a lead byte, as typed", std::string(48, 'a') + "\xa4",
       std::string(48, 'a') + "\xa4"},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.line + "\nnext\n");
    std::ostringstream out;
    Console console(in, out);
    EXPECT_EQ(console.readAnswer(), c.kept) << c.name;
    EXPECT_EQ(console.readAnswer(), "next") << c.name;
  }
}

// A stream that hands out `typed` and then the end of input every time it is asked, counting
// how often: a terminal's end is not sticky, so each ask would wait for another key.
class Keyboard : public std::streambuf {
 public:
  explicit Keyboard(std::string typed) : typed_(std::move(typed)) {
    setg(typed_.data(), typed_.data(), typed_.data() + typed_.size());
  }
  int asked() const { return asked_; }

 protected:
  int_type underflow() override {
    ++asked_;
    return traits_type::eof();
  }

 private:
  std::string typed_;
  int asked_ = 0;
};

TEST(Console, OneEndOfInputIsAskedForOnce) {
  struct Case {
    const char* name;
    std::string typed;
  };
  for (const Case& c : {Case{"nothing typed", ""}, Case{"a number without a line end", "5"},
                        Case{"letters without a line end", "abc"}, Case{"blanks", "  \n \n"}}) {
    Keyboard keyboard(c.typed);
    std::istream in(&keyboard);
    std::ostringstream out;
    Console console(in, out);
    int32_t number = 0;
    console.readNumber(number);
    console.readNumber(number);
    EXPECT_EQ(console.readAnswer(), "") << c.name;
    EXPECT_TRUE(console.atEnd()) << c.name;
    EXPECT_EQ(keyboard.asked(), 1) << c.name;
  }
  // A last answer without a line end: the end after it is the end of the next read too.
  for (const std::string typed : {"abc", "x\nabc"}) {
    Keyboard keyboard(typed);
    std::istream in(&keyboard);
    std::ostringstream out;
    Console console(in, out);
    if (typed[0] == 'x') {
      EXPECT_EQ(console.readAnswer(), "x");
    }
    EXPECT_EQ(console.readAnswer(), "abc") << typed;
    int32_t number = 0;
    EXPECT_FALSE(console.readNumber(number)) << typed;
    EXPECT_EQ(console.readAnswer(), "") << typed;
    EXPECT_TRUE(console.atEnd()) << typed;
    EXPECT_EQ(keyboard.asked(), 1) << typed;
  }
}

}  // namespace
