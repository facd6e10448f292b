// Finding by part of a name: the rule on names and words, the report of each kind of record,
// and the program with --find.
#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "list/school.h"
#include "options/find_option.h"
#include "program_run.h"
#include "test_support.h"
#include "text/big5_characters.h"
#include "text/word_match.h"

namespace {

TEST(WordMatch, FindsWordsAnywhereAsWholeCharactersAndAsciiInEitherCase) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> words;
    bool found;
  };
  const Case cases[] = {
      {"a part of a name", "熱力學與統計物理", {"統計"}, true},
      {"the whole name", "物理", {"物理"}, true},
      {"ASCII in either case", "CS2001 Data", {"cs", "dATA"}, true},
      {"every word, not one", "普通物理", {"物理", "化學"}, false},
      {"a word longer than the name", "物理", {"物理學"}, false},
      // 七 is A4 43: its second byte is a C, which no c finds.
      {"a letter that is a second byte", "七", {"c"}, false},
      {"a capital that is a second byte", "七", {"C"}, false},
      // 勺 is A4 63: 七 in lower case, were its second byte a letter.
      {"a character that differs only by a second byte's case", "七", {"勺"}, false},
      // 功 is A5 5C: its second byte is the \ of ASCII.
      {"a \\ that is a second byte", "許功", {"\\"}, false},
      {"a \\ of its own", "C:\\功", {"\\"}, true},
      // 文中 is A4 E5 A4 A4; 憭 is E5 A4, its bytes 2 and 3.
      {"a character across two", "文中", {"憭"}, false},
      {"the second of two characters", "文中", {"中"}, true},
      {"full-width letters keep their case", "Ａ班", {"ａ"}, false},
      {"blanks are bytes", "普通 物理", {"通 物"}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WordMatch(c.words).allIn(c.text), c.found) << c.name;
  }
  // A course's word may stand in its name or in its code.
  const WordMatch courseWords({"cs", "程式"});
  EXPECT_TRUE(courseWords.allInAny({"程式設計", "CS1003"}));
  EXPECT_FALSE(courseWords.allInAny({"程式設計", "MA1003"}));
  EXPECT_FALSE(courseWords.allIn("程式設計"));
}

// A long word is searched for in one pass, not tried at each character: it must find exactly
// what the rule finds. The rule, as it reads: the folded word equals the folded name's bytes
// from a place where a character begins to a place where one ends.
bool heldByTheRule(const std::string& name, const std::string& word) {
  std::vector<bool> starts(name.size() + 1, false);
  for (size_t at = 0; at < name.size(); at += big5::characterLength(name, at)) starts[at] = true;
  starts[name.size()] = true;
  const std::string foldedName = WordMatch::folded(name);
  const std::string foldedWord = WordMatch::folded(word);
  for (size_t at = 0; at + word.size() <= name.size(); ++at) {
    if (starts[at] && starts[at + word.size()] &&
        foldedName.compare(at, word.size(), foldedWord) == 0) {
      return true;
    }
  }
  return false;
}

TEST(WordMatch, ALongWordFindsWhatTheRuleFinds) {
  // Pieces whose bytes meet in every way that matters: capitals and their small letters,
  // second bytes that are letters or \, characters across two others, a lone first byte.
  const std::vector<std::string> pieces = {"A",  "a",  "c",  "C",  "\\",   "七", "勺",
                                           "功", "文", "中", "憭", "\xA4", "ab", "AB"};
  std::mt19937 random(7);
  const auto text = [&](size_t count) {
    std::string made;
    for (size_t i = 0; i < count; ++i) made += pieces[random() % pieces.size()];
    return made;
  };
  size_t found = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string name = text(100 + random() % 300);
    // A run of the name from any byte, its case turned at random, or a text of its own.
    std::string word;
    if (random() % 4 != 0 && name.size() > 80) {
      const size_t at = random() % (name.size() - 70);
      word = name.substr(at, 65 + random() % std::min<size_t>(60, name.size() - at - 65 + 1));
      for (char& c : word) {
        if (random() % 3 == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
    } else {
      word = text(40);
    }
    if (word.size() <= 64) continue;
    const bool expected = heldByTheRule(name, word);
    found += expected ? 1 : 0;
    ASSERT_EQ(WordMatch({word}).allIn(name), expected) << i;
  }
  EXPECT_GT(found, 100u);  // the cases found are many, and so are those not found
  EXPECT_LT(found, 2800u);
}

// A teacher in two units, a course offered in two years, names in either case.
const char kFindable[] =
    "北山大學\n2\n"
    "理學院\n1\n"
    "物理學系\n2\n王大明\n陳小明\n3\n"
    "普通物理\nPHYS1001\n112\n1\n王大明\n"
    "普通物理\nPHYS1001\n113\n1\n王大明\n"
    "程式設計\nCS1003\n114\n2\n陳小明\n"
    "1\n物理研究所\n1\n王大明\n1\n量子光學\nphys5001\n113\n2\n王大明\n"
    "工學院\n1\n資訊工程學系\n1\n吳俊傑\n1\n計算物理\nCS4001\n113\n1\n王大明\n0\n";

TEST(Find, TellsEveryMatchOfEachKindInTheOrderOfTheFile) {
  const auto school = load(kFindable);
  ASSERT_NE(school, nullptr);
  struct Case {
    std::vector<std::string> words;
    std::string report;
  };
  const Case cases[] = {
      {{"物理"},
       "2 units:\n"
       "      學系名稱: 物理學系      理學院\n"
       "      研究所名稱: 物理研究所      理學院\n"
       "\n"
       "3 courses:\n"
       "              普通物理  PHYS1001  112    1    王大明      物理學系\n"
       "              普通物理  PHYS1001  113    1    王大明      物理學系\n"
       "              計算物理    CS4001  113    1    王大明      資訊工程學系\n"},
      {{"王大明"},
       "2 teachers:\n"
       "      王大明      學系名稱: 物理學系      理學院\n"
       "      王大明      研究所名稱: 物理研究所      理學院\n"},
      {{"學院"},
       "2 colleges:\n"
       "      理學院\n"
       "      工學院\n"},
      {{"明", "陳"},
       "1 teacher:\n"
       "      陳小明      學系名稱: 物理學系      理學院\n"},
      // A course's words may stand in its name or its code; ASCII in either case.
      {{"Cs", "程式"},
       "1 course:\n"
       "              程式設計    CS1003  114    2    陳小明      物理學系\n"},
      {{"PHYS5"},
       "1 course:\n"
       "              量子光學  phys5001  113    2    王大明      物理研究所\n"},
      {{"工"},
       "1 college:\n"
       "      工學院\n"
       "\n"
       "1 unit:\n"
       "      學系名稱: 資訊工程學系      工學院\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    EXPECT_TRUE(printFound(*school, WordMatch(c.words), out)) << c.words[0];
    EXPECT_EQ(out.str(), c.report);
  }
  std::ostringstream none;
  EXPECT_FALSE(printFound(*school, WordMatch({"化學"}), none));
  EXPECT_EQ(none.str(), "");
}

// ASCII words, which the C locale and every Windows code page spell alike.
TEST(Find, ExitStatusesAndMessages) {
  ProgramRun run;
  run.writeFile("vemo2.txt", kFindable);
  const Ran found = run.runWithOptions({"--find", "cs1003"});
  EXPECT_EQ(found.status, 0);
  EXPECT_EQ(found.out, withPlatformLineEnds("1 course:\n"
                                            "              程式設計    CS1003  114    2    陳小明"
                                            "      物理學系\n"));
  EXPECT_EQ(found.err, "");
  const Ran nothing = run.runWithOptions({"--find", "cs", "x"});
  EXPECT_EQ(nothing.status, 1);
  EXPECT_EQ(nothing.out, "");
  EXPECT_EQ(nothing.err, "Nothing in vemo2.txt holds every word: cs x\n");
  const Ran noWord = run.runWithOptions({"--find"});
  EXPECT_EQ(noWord.status, 2);
  EXPECT_EQ(noWord.out, "");
  EXPECT_EQ(run.readRawFile("vemo2.txt"), kFindable);
  ProgramRun empty;
  const Ran noList = empty.runWithOptions({"--find", "phys"});
  EXPECT_EQ(noList.status, 1);
  EXPECT_EQ(noList.err,
            "Cannot open vemo2.txt!!\nA list in another folder opens with courses FOLDER (or the "
            "folder dropped on the program); see courses --help\n");
}

// The words come as they were typed: in a UTF-8 locale, UTF-8; on Windows, the system's own
// UTF-16, whatever its code page (this one's, under Wine's C.UTF-8, lacks Chinese). The report
// follows the locale on POSIX; a Windows program gives a pipe the list's Big5.
TEST(Find, TakesTheTypedWordsAndRefusesWhatBig5Lacks) {
  ProgramRun run;
  run.writeFile("vemo2.txt", kFindable);
  run.useLocale("C.UTF-8");
  const Ran found = run.runWithOptions({"--find", u8"程式", "cs"});
  EXPECT_EQ(found.status, 0);
  if (windowsProgram()) {
    EXPECT_EQ(found.out, withPlatformLineEnds("1 course:\n"
                                              "              程式設計    CS1003  114    2    "
                                              "陳小明      物理學系\n"));
  } else {
    EXPECT_EQ(found.out,
              u8"1 course:\n"
              u8"              程式設計    CS1003  114    2    陳小明      物理學系\n");
  }
  const Ran lacking = run.runWithOptions({"--find", u8"物理", u8"😀"});
  EXPECT_EQ(lacking.status, 2);
  EXPECT_EQ(lacking.out, "");
  EXPECT_EQ(lacking.err,
            "courses: word 2 of --find holds a character that Big5 lacks, which no name of the "
            "list holds\n");
  const Ran notUtf8 = run.runWithOptions({"--find", "\xA4\xA4"});  // Big5 in a UTF-8 locale
  EXPECT_EQ(notUtf8.status, 2);
  const Ran nothing = run.runWithOptions({"--find", u8"化學"});
  EXPECT_EQ(nothing.status, 1);
  EXPECT_EQ(nothing.err, windowsProgram() ? "Nothing in vemo2.txt holds every word: 化學\n"
                                          : u8"Nothing in vemo2.txt holds every word: 化學\n");
}

}  // namespace
