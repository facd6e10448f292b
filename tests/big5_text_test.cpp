// Big5 to UTF-8 as the export makes it agrees with the platform's own conversion of the same
// text, character for character, and refuses exactly what the platform cannot convert.
#include "text/big5_text.h"

#include <iconv.h>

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

// The platform's own conversion of `text`, iconv from `from` to `to`; false when it refuses.
bool platformConverts(const char* to, const char* from, const std::string& text, std::string& out) {
  const iconv_t converter = ::iconv_open(to, from);
  char buffer[64];
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* at = buffer;
  size_t left = sizeof buffer;
  const bool done = ::iconv(converter, &in, &inLeft, &at, &left) != static_cast<size_t>(-1);
  ::iconv_close(converter);
  out.assign(buffer, static_cast<size_t>(at - buffer));
  return done && inLeft == 0;
}

// Every character of the plane, typed or read in UTF-8, becomes the Big5 that the platform
// makes of it, and is refused exactly where the platform refuses it.
TEST(Big5Text, EveryCharacterOfThePlaneTurnsIntoBig5AsThePlatformHasIt) {
  Big5Text big5(Big5Text::Direction::kFromUtf8);
  for (unsigned point = 1; point < 0x10000; ++point) {
    if (point >= 0xD800 && point < 0xE000) continue;
    std::string utf8;
    if (point < 0x80) {
      utf8 = std::string(1, static_cast<char>(point));
    } else if (point < 0x800) {
      utf8 = {static_cast<char>(0xC0 | point >> 6), static_cast<char>(0x80 | (point & 0x3F))};
    } else {
      utf8 = {static_cast<char>(0xE0 | point >> 12), static_cast<char>(0x80 | (point >> 6 & 0x3F)),
              static_cast<char>(0x80 | (point & 0x3F))};
    }
    std::string platform;
    const bool converts = platformConverts("CP950", "UTF-8", "x" + utf8, platform);
    std::string converted = "before";
    ASSERT_EQ(big5.append("x" + utf8, converted), converts) << std::hex << point;
    ASSERT_EQ(converted, converts ? "before" + platform : "before") << std::hex << point;
  }
}

// A Big5 text converts exactly when each of its characters comes back from UTF-8 as the same
// bytes: the box-drawing codes F9F9 to F9FE, which Big5 holds twice, do not.
TEST(Big5Text, ExactlyOnlyWhatComesBackAsTheSameBytes) {
  Big5Text utf8(Big5Text::Direction::kToUtf8);
  size_t refused = 0;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
      std::string there, back;
      const bool comesBack = platformConverts("UTF-8", "CP950", pair, there) &&
                             platformConverts("CP950", "UTF-8", there, back) && back == pair;
      std::string exact = "a";
      ASSERT_EQ(utf8.appendExactly(pair, exact), comesBack) << std::hex << lead << trail;
      EXPECT_EQ(exact, comesBack ? "a" + there : "a");
      if (!comesBack && utf8.isWhole(pair)) ++refused;
    }
  }
  std::string out;
  EXPECT_FALSE(utf8.appendExactly("\xF9\xF9", out));
  EXPECT_TRUE(utf8.appendExactly("\xA5\x5C plain", out));
  EXPECT_GE(refused, 6u);
}

}  // namespace
