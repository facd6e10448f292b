// The conversions at a UTF-8 terminal, in process: what is shown, what is typed.
#include "text/terminal.h"

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/console.h"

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

TEST(Terminal, ShowsControlBytesAsEscapes) {
  struct Case {
    const char* name;
    std::string printed;  // Big5
    std::string seen;     // UTF-8 on the screen
  };
  const std::vector<Case> cases = {
      {"a title and a clear screen", "王\x1b]0;x\x07\x1b[2J", u8"王^[]0;x^G^[[2J"},
      {"CR, tab and DEL inside a name", "a\rb\tc\x7f", "a^Mb^Ic^?"},
      {"the C1 control of code page 950", "a\x80z", "a<80>z"},
      {"a lead byte before a control", "\xa4\x1b", u8"\uFFFD^["},
      {"0x5C trail bytes and line ends", "功\n許\n", u8"功\n許\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown({c.printed}), c.seen) << c.name;
  // At a Big5 terminal as well, with the Big5 bytes as they are.
  std::stringbuf screen;
  {
    auto showing = Terminal::big5Showing(&screen);
    std::ostream out(showing.get());
    // A byte 0x80-0x9F is a C1 control to an 8-bit terminal whatever follows it (0x9B is
    // CSI, and 0x9B then J clears the screen); Big5's characters begin at 0xA1, and stand.
    out << "王\x1b[2J功\x9b"
           "2J\x81 z\x9bJ\x9f\xa4\x40";
  }
  EXPECT_EQ(screen.str(), "王^[[2J功<9B>2J<81> z<9B>J<9F>\xa4\x40");
}

struct Typed {
  const char* name;
  std::string typed;     // UTF-8, as the terminal sends it
  std::string received;  // Big5, as the program reads it
  std::string said;      // what the terminal was told
};

// A path is the system's own, not Big5: a terminal shows its bytes as they are (in a UTF-8
// locale, UTF-8; in any other, Big5 pairs), but for each byte that it could take for a
// control: C0, DEL, and 0x80-0x9F where it makes no character (0x9B is CSI to an 8-bit
// terminal, U+009B to a UTF-8 one). A pipe gets the bytes as they are.
TEST(Terminal, ShowsAPathInTheTerminalsOwnCharacters) {
  using Showing = std::unique_ptr<std::streambuf> (*)(std::streambuf*);
  const Showing utf8 = Terminal::utf8Showing;
  const Showing big5 = Terminal::big5Showing;
  const struct {
    const char* name;
    Showing showing;  // none: a pipe
    std::string path;
    std::string screen;
  } cases[] = {
      {"UTF-8 at a UTF-8 terminal", utf8, u8"/home/王小明/課程😀/\x1b]0;x\a.txt",
       u8"/home/王小明/課程😀/^[]0;x^G.txt"},
      {"U+009B and U+009F, C1 in UTF-8", utf8, u8"/home/\u009b2J\u009f/x", "/home/<9B>2J<9F>/x"},
      {"stray bytes 0x80, 0x9B and 0x9F at a UTF-8 terminal", utf8,
       "/a\x80\x9b"
       "2J\x9fz",
       "/a<80><9B>2J<9F>z"},
      {"Big5 pairs at a Big5 terminal, none begun by 0x80-0x9F", big5, "/\xbd\xd2\xb5{/\x9bH",
       "/\xbd\xd2\xb5{/<9B>H"},
      {"stray 0x80, 0x9B and 0x9F at a Big5 terminal", big5,
       "/a\x80\x9b"
       "2J\x9f.z\x9f",
       "/a<80><9B>2J<9F>.z<9F>"},
      {"UTF-8 at a Big5 terminal: its bytes 0x80-0x9F", big5, u8"/課程/\u009b",
       "/\xe8\xaa\xb2\xe7\xa8<8B>/\xc2<9B>"},
      {"a lead byte before a control", big5, "/\xa4\x1b[2J", "/\xff^[[2J"},
      {"a pipe", nullptr,
       "/a\x9b"
       "2J\x1b",
       "/a\x9b"
       "2J\x1b"},
  };
  for (const auto& c : cases) {
    std::stringbuf screen;
    {
      std::unique_ptr<std::streambuf> showing = c.showing ? c.showing(&screen) : nullptr;
      std::ostream out(showing ? showing.get() : &screen);
      out << ShownPath{std::filesystem::path(c.path)};
    }
    EXPECT_EQ(screen.str(), c.screen) << c.name;
  }
}

// The export's bytes at a terminal: each control but a line end shown, however the bytes come.
TEST(Terminal, ShowsTheExportsControlBytesAsEscapes) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::string screen;
  };
  const std::vector<Case> cases = {
      {"row ends", {"a,b\r\n", "c\r", "\nd"}, "a,b\r\nc\r\nd"},
      {"a title and a bell", {"\x1b]0;x\x07"}, "^[]0;x^G"},
      {"a CR alone, a tab, DEL", {"\"a\rb\"\t\x7f"}, "\"a^Mb\"^I^?"},
      {"a CR last", {"x\r"}, "x^M"},
      {"UTF-8", {u8"王大明"}, u8"王大明"},
  };
  for (const Case& c : cases) {
    std::stringbuf screen;
    {
      auto showing = Terminal::bytesShowing(&screen);
      std::ostream out(showing.get());
      for (const std::string& piece : c.pieces) {
        out << piece;
        out.flush();
      }
    }
    EXPECT_EQ(screen.str(), c.screen) << c.name;
  }
}

TEST(Terminal, TurnsTypingIntoBig5AndRefusesWhatBig5Lacks) {
  const std::string refused = Terminal::kRefusal;
  const std::string control = Terminal::kControlRefusal;
  const std::vector<Typed> cases = {
      {"Chinese", u8"物理學系\n", "物理學系\n", ""},
      {"0x5C trail bytes", u8"功許\n", "\xa5\\\xb3\\\n", ""},
      // A refused line never reaches the program: the next line is the answer.
      {"an emoji",
       u8"王😀\n"
       u8"王\n",
       "王\n", refused},
      {"simplified only", u8"这\n", "", refused},
      {"not UTF-8", "\xff\xfe\n", "", refused},
      {"the end inside a character", "\xe4\xb8", "", refused},
      {"ESC", u8"\x1b[2J\n王\n", "王\n", control},
      {"a tab, then DEL", "a\tb\nc\x7f\nd\n", "d\n", control + control},
      {"CR inside", "a\rb\n", "", control},
      {"Ctrl-L", u8"\x0c\n王\n", "王\n", control},
      {"a control key and an emoji", u8"\x0c😀\n", "", refused},
      {"U+0085", u8"a\u0085\n", "", refused},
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

TEST(Terminal, ARefusedLineIsAskedAgain) {
  std::stringbuf screen;
  auto showing = Terminal::utf8Showing(&screen);
  std::ostream out(showing.get());
  std::stringbuf keyboard(u8"王😀\n\x1b[2J\n王大明\n");  // an emoji, then Esc
  auto typing = Terminal::utf8Typing(&keyboard, out);
  std::istream in(typing.get());
  Console console(in, out);
  // The last line typed (its echo ends the line on the screen) is not part of the prompt.
  std::stringbuf before("8\n");
  auto earlier = Terminal::utf8Typing(&before, out);
  out << "請選擇功能 : ";
  out.flush();
  std::istream(earlier.get()).ignore(2);
  screen.str("");
  out << "請輸入教師姓名: ";
  EXPECT_EQ(console.readAnswer(), "王大明");
  out.flush();
  const std::string refusal = u8"輸入的文字有 Big5 沒有的字, 這一行不算!!\n";
  const std::string control = u8"輸入的文字有控制鍵, 這一行不算!!\n";
  EXPECT_EQ(screen.str(),
            u8"請輸入教師姓名: " + refusal + u8"請輸入教師姓名: " + control + u8"請輸入教師姓名: ");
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
