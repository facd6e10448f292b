// Big5 to UTF-8 as the export makes it agrees with the platform's own conversion of the same
// text, character for character, and refuses exactly what the platform cannot convert.
#include "big5_text.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// What append() makes of `text`, against the platform's conversion through appendReplacing().
void expectAgreement(Big5Text& utf8, const std::string& text) {
  std::string converted = "before";
  const bool whole = utf8.append(text, converted);
  std::string platform = "before";
  utf8.appendReplacing(text, platform);
  EXPECT_EQ(utf8.isWhole(text), whole);
  if (whole) {
    EXPECT_EQ(converted, platform);
  } else {
    EXPECT_EQ(converted, "before");
    EXPECT_NE(platform.find(kReplacement), std::string::npos);
  }
}

TEST(Big5Text, EveryPairOfBytesConvertsAsThePlatformHasIt) {
  Big5Text utf8(Big5Text::Direction::kToUtf8);
  for (unsigned first = 0; first <= 0xFF; ++first) {
    expectAgreement(utf8, std::string(1, static_cast<char>(first)));
    for (unsigned second = 0; second <= 0xFF; ++second) {
      const std::string pair = {static_cast<char>(first), static_cast<char>(second)};
      expectAgreement(utf8, pair);
      if (HasFailure()) return;  // one pair says it all
    }
  }
}

TEST(Big5Text, LongerTextsConvertWhole) {
  Big5Text utf8(Big5Text::Direction::kToUtf8);
  const unsigned seed = std::random_device()();
  std::mt19937 random(seed);
  // Mostly Big5 characters, with ASCII and the odd stray byte between them.
  std::uniform_int_distribution<int> kind(0, 19), lead(0xA4, 0xC6), trail(0x40, 0xFE),
      byte(0, 0xFF), length(1, 40);
  for (int i = 0; i < 2000; ++i) {
    std::string text;
    for (int n = length(random); n > 0; --n) {
      const int k = kind(random);
      if (k < 12) {
        text += static_cast<char>(lead(random));
        text += static_cast<char>(trail(random));
      } else if (k < 19) {
        text += static_cast<char>('a' + byte(random) % 26);
      } else {
        text += static_cast<char>(byte(random));
      }
    }
    expectAgreement(utf8, text);
    if (HasFailure()) {
      ADD_FAILURE() << "seed " << seed;
      return;
    }
  }
}

}  // namespace
