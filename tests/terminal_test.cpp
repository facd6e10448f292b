// The conversions at a UTF-8 terminal, in process: what is shown, what is typed.
#include "terminal.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console.h"

namespace {

// What the terminal shows after the program printed `pieces`, one write each.
std::string shown(const std::vector<std::string>& pieces) {
  std::stringbuf screen;
  {
    auto showing = Terminal::utf8Showing(&screen);
    std::ostream out(showing.get());
    for (const std::string& piece : pieces) {
      out << piece;
      out.flush();  // a Big5 character may be cut here
    }
  }
  return screen.str();
}

TEST(Terminal, ShowsBig5AsUtf8EvenWhenACharacterComesInTwoPieces) {
  EXPECT_EQ(shown({"請選擇功能 : "}), u8"請選擇功能 : ");
  EXPECT_EQ(shown({"\xa5", "\\", "\xb3", "\\"}), u8"功許");  // 0x5C trail bytes
  EXPECT_EQ(shown({"a\xff"
                   "b"}),
            u8"a\uFFFDb");  // no Big5: shown as U+FFFD, not dropped
  EXPECT_EQ(shown({std::string(3 << 20, 'x')}).size(), 3u << 20);
}

struct Typed {
  const char* name;
  std::string typed;     // UTF-8, as the terminal sends it
  std::string received;  // Big5, as the program reads it
  std::string said;      // what the terminal was told
};

TEST(Terminal, TurnsTypingIntoBig5AndRefusesWhatBig5Lacks) {
  const std::string refused = Terminal::kRefusal;
  const std::vector<Typed> cases = {
      {"Chinese", u8"物理學系\n", "物理學系\n", ""},
      {"0x5C trail bytes", u8"功許\n", "\xa5\\\xb3\\\n", ""},
      {"an emoji",
       u8"王😀\n"
       u8"王\n",
       "\n王\n", refused},
      {"simplified only", u8"这\n", "\n", refused},
      {"not UTF-8", "\xff\xfe\n", "\n", refused},
      {"the end inside a character", "\xe4\xb8", "\n", refused},
      {"no line end", u8"王大明", "王大明", ""},
      {"a 2 MiB line", std::string(2 << 20, 'y') + "\n", std::string(2 << 20, 'y') + "\n", ""},
  };
  for (const Typed& c : cases) {
    std::stringbuf keyboard(c.typed);
    std::ostringstream echo;
    auto typing = Terminal::utf8Typing(&keyboard, echo);
    std::istream in(typing.get());
    const std::string received((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    EXPECT_EQ(received, c.received) << c.name;
    EXPECT_EQ(echo.str(), c.said) << c.name;
  }
}

TEST(Terminal, TheAnswerLimitCountsBig5Bytes) {
  // 24 characters: 72 bytes typed in UTF-8, 48 kept in Big5.
  std::string name;
  for (int i = 0; i < 24; ++i) name += u8"名";
  std::stringbuf keyboard(name + "\n");
  std::ostringstream out;
  auto typing = Terminal::utf8Typing(&keyboard, out);
  std::istream in(typing.get());
  Console console(in, out);
  std::string expected;
  for (int i = 0; i < 24; ++i) expected += "名";
  EXPECT_EQ(console.readAnswer(), expected);
}

}  // namespace
