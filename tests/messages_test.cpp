// The program's own words in the keeper's language: the language chosen as gettext chooses
// it, the compiled catalog read as gettext's own tools read it, and the options speaking
// Chinese where the environment asks for it, in the bytes of the terminal's encoding, while
// the menu's dialogue stays byte for byte the same in every locale.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/messages.h"
#include "base/mo_catalog.h"
#include "program_run.h"
#include "test_support.h"
#include "text/big5_text.h"

namespace {

// UTF-8 `text` in Big5.
std::string big5(const std::string& text) {
  Big5Text fromUtf8(Big5Text::Direction::kFromUtf8);
  std::string bytes;
  EXPECT_TRUE(fromUtf8.append(text, bytes)) << text;
  return bytes;
}

struct LanguageCase {
  const char* name;
  std::map<std::string, std::string> environment;
  bool chinese;
};

TEST(Messages, TheLanguageIsChosenAsGettextChoosesIt) {
  const LanguageCase cases[] = {
      {"nothing set", {}, false},
      {"LANG Taiwan", {{"LANG", "zh_TW.UTF-8"}}, true},
      {"LANG Hong Kong in Big5", {{"LANG", "zh_HK.Big5-HKSCS"}}, true},
      {"LANG Macau with a modifier", {{"LANG", "zh_MO@radical"}}, true},
      {"LANG Traditional by script", {{"LANG", "zh_Hant_TW.UTF-8"}}, true},
      {"LANG Simplified", {{"LANG", "zh_CN.UTF-8"}}, false},
      {"LC_ALL before LANG", {{"LC_ALL", "C.UTF-8"}, {"LANG", "zh_TW.UTF-8"}}, false},
      {"LC_MESSAGES before LANG", {{"LC_MESSAGES", "zh_TW"}, {"LANG", "en_US.UTF-8"}}, true},
      {"LANGUAGE first", {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "zh_TW:en"}}, true},
      {"LANGUAGE English first", {{"LANG", "zh_TW.UTF-8"}, {"LANGUAGE", "en:zh_TW"}}, false},
      {"LANGUAGE past one without a catalog",
       {{"LANG", "fr_FR.UTF-8"}, {"LANGUAGE", "fr:zh_HK"}},
       true},
      {"LANGUAGE ignored in the C locale", {{"LC_ALL", "C"}, {"LANGUAGE", "zh_TW"}}, false},
      {"LANGUAGE ignored in POSIX", {{"LANG", "POSIX"}, {"LANGUAGE", "zh_TW"}}, false},
      {"an empty LC_ALL counts as unset", {{"LC_ALL", ""}, {"LANG", "zh_TW.UTF-8"}}, true},
  };
  for (const LanguageCase& c : cases) {
    const auto variable = [&c](const char* name) -> const char* {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(messages::asksForChinese(variable), c.chinese) << c.name;
  }
}

TEST(Messages, APatternTakesItsValuesInAnyOrder) {
  EXPECT_EQ(messages::fill("{2}的第 {1} 位教師", {"3", "物理學系"}), "物理學系的第 3 位教師");
  EXPECT_EQ(messages::fill("{n} courses, {1}", {"x"}, 12), "12 courses, x");
  EXPECT_EQ(messages::fill("{3} {} {x} {", {"a"}), "{3} {} {x} {");  // not a value: as it is
  std::ostringstream out;
  messages::say(out, "line {2}: {1}", std::string("why"), 7);
  EXPECT_EQ(out.str(), "line 7: why");
  std::ostringstream counted;
  messages::sayn(counted, "{n} course", "{n} courses", 1);
  messages::sayn(counted, "; {n} course", "; {n} courses", 2);
  EXPECT_EQ(counted.str(), "1 course; 2 courses");
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The standard output of `command`, run by the shell.
std::string commandOutput(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char chunk[4096];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, got);
  ::pclose(pipe);
  return output;
}

std::string poString(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    if (c == '\n') {
      quoted += "\\n";
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

// The catalog that the build compiled, read entry by entry, is what msgunfmt reads in it: both
// written out as a PO and put in one form by msgcat.
TEST(Messages, TheCatalogReadsAsMsgunfmtReadsIt) {
  if (std::system("command -v msgunfmt >/dev/null && command -v msgcat >/dev/null") != 0) {
    GTEST_SKIP() << "no msgunfmt (Debian: gettext)";
  }
  const std::string bytes = readAll(COURSES_CATALOG);
  const MoCatalog catalog(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  ASSERT_TRUE(catalog.valid());
  ProgramRun scratch;
  std::string po;
  for (uint32_t i = 0; i < catalog.size(); ++i) {
    const std::string_view original = catalog.original(i);
    const std::string_view translation = catalog.translation(i);
    const size_t plural = original.find('\0');
    if (plural == std::string_view::npos) {
      po += "msgid " + poString(original) + "\nmsgstr " + poString(translation) + "\n\n";
    } else {
      po += "msgid " + poString(original.substr(0, plural)) + "\nmsgid_plural " +
            poString(original.substr(plural + 1)) + "\n";
      size_t form = 0;
      for (size_t at = 0; at <= translation.size(); ++form) {
        const size_t end = std::min(translation.find('\0', at), translation.size());
        po += "msgstr[" + std::to_string(form) + "] " + poString(translation.substr(at, end - at)) +
              "\n";
        at = end + 1;
      }
      po += "\n";
    }
    if (!original.empty()) {
      const char* found = catalog.find(std::string(original.substr(0, plural)).c_str());
      ASSERT_NE(found, nullptr) << original;
      EXPECT_EQ(std::string_view(found), translation.substr(0, translation.find('\0')));
    }
  }
  scratch.writeFile("read.po", po);
  const std::string normal = " | msgcat --no-wrap --sort-output --to-code=UTF-8 - 2>&1";
  EXPECT_EQ(commandOutput("msgcat --no-wrap --sort-output --to-code=UTF-8 '" +
                          scratch.path("read.po") + "' 2>&1"),
            commandOutput("msgunfmt '" + std::string(COURSES_CATALOG) + "'" + normal));
  EXPECT_EQ(catalog.find("a message that no catalog holds"), nullptr);
}

TEST(Messages, ADamagedCatalogFindsNothing) {
  const std::string bytes = readAll(COURSES_CATALOG);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  EXPECT_FALSE(MoCatalog(data, 20).valid());                // shorter than its header
  EXPECT_FALSE(MoCatalog(data, bytes.size() - 1).valid());  // its last string cut
  std::string wrongMagic = bytes;
  wrongMagic[0] = 'x';
  EXPECT_FALSE(
      MoCatalog(reinterpret_cast<const unsigned char*>(wrongMagic.data()), wrongMagic.size())
          .valid());
  EXPECT_EQ(MoCatalog().find("Cannot show"), nullptr);
}

struct SpokenCase {
  const char* name;
  std::vector<std::string> options;
  const char* english;
  const char* chinese;  // UTF-8
};

// How a run of the program is set up: the variables of the locale, and whether its Chinese
// locale is installed (LOCPATH naming a folder that holds none makes it missing).
struct LocaleCase {
  const char* name;
  const char* lcAll;
  const char* language;
  bool chinese;
};

// Puts the variables back as they were when it was made, once it goes.
class EnvironmentKept {
 public:
  explicit EnvironmentKept(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      const char* value = std::getenv(name);
      kept_.push_back({name, value != nullptr, value != nullptr ? value : ""});
    }
  }
  ~EnvironmentKept() {
    for (const Kept& kept : kept_) {
      if (kept.set) {
        ::setenv(kept.name, kept.value.c_str(), 1);
      } else {
        ::unsetenv(kept.name);
      }
    }
  }

 private:
  struct Kept {
    const char* name;
    bool set;
    std::string value;
  };
  std::vector<Kept> kept_;
};

void setOrUnset(const char* variable, const char* value) {
  if (value == nullptr) {
    ::unsetenv(variable);
  } else {
    ::setenv(variable, value, 1);
  }
}

// Every option's message and question in the language that the locale asks for: on Linux in
// the locale's encoding (a report follows a UTF-8 locale to a pipe too, and one that is not
// installed is believed by its name), on Windows in code page 950.
TEST(Messages, EveryOptionSpeaksTheChosenLanguage) {
  const SpokenCase spoken[] = {
      {"a word after --check",
       {"--check", "extra"},
       "courses: --check takes no word after it, and was given extra; see courses --help\n",
       u8"courses: --check 後面不接任何字詞, 卻接了 extra; 請看 courses --help\n"},
      {"--restore without its number",
       {"--restore"},
       "courses: --restore takes the number of a version: courses --restore N, where 1 is the "
       "newest (courses --history lists them)\n",
       u8"courses: --restore 後面要接版本的編號: courses --restore N, 1 是最新的一版 "
       u8"(courses --history 會列出各版)\n"},
      {"--history with nothing kept",
       {"--history"},
       "No earlier version of vemo2.txt is kept\n",
       u8"沒有保留 vemo2.txt 先前的版本\n"},
      {"--find of nothing",
       {"--find", "zzz"},
       "Nothing in vemo2.txt holds every word: zzz\n",
       u8"vemo2.txt 裡沒有同時含有每個字詞的項目: zzz\n"},
      {"an unknown option",
       {"--nosuch"},
       "courses: unknown option --nosuch; see courses --help\n",
       u8"courses: 不認得的選項 --nosuch; 請看 courses --help\n"},
  };
  const LocaleCase locales[] = {
      {"C", "C", nullptr, false},
      {"C.UTF-8", "C.UTF-8", nullptr, false},
      {"the C locale, whatever LANGUAGE says", "C", "zh_TW", false},
      {"zh_TW.UTF-8, not installed", "zh_TW.UTF-8", nullptr, true},
      {"en_US.UTF-8 with LANGUAGE zh_TW", "en_US.UTF-8", "zh_TW", true},
  };
  const bool windows = windowsProgram();
  const EnvironmentKept kept({"LOCPATH", "LANGUAGE"});  // as the tester has them, after
  if (!windows) setOrUnset("LOCPATH", "/nonexistent");  // no locale but the C library's own
  for (const LocaleCase& locale : locales) {
    setOrUnset("LANGUAGE", locale.language);
    for (const SpokenCase& c : spoken) {
      ProgramRun run;
      run.writeFile("vemo2.txt", sampleUniversity());
      run.useLocale(locale.lcAll);
      const Ran ran = run.runWithOptions(c.options);
      const std::string said = lineEndsFolded(ran.out) + ran.err;
      std::string expected = locale.chinese ? c.chinese : c.english;
      if (windows && locale.chinese) expected = big5(expected);
      EXPECT_EQ(said, expected) << locale.name << ", " << c.name;
    }
  }
}

// The menu's dialogue, its messages and bytes, is the same in every locale, to a pipe.
TEST(Messages, TheMenuIsTheSameInEveryLocale) {
  const std::string typed = "6\n" + std::string("物理學系") + "\n9\n1\n\n";
  std::string first;
  for (const char* locale : {"C", "C.UTF-8", "zh_TW.UTF-8"}) {
    ProgramRun run;
    run.writeFile("vemo2.txt", sampleUniversity());
    run.useLocale(locale);
    const EnvironmentKept kept({"LANGUAGE"});
    ::setenv("LANGUAGE", "zh_TW", 1);
    const std::string printed = run.run({{"", typed, nullptr}});
    if (first.empty()) first = printed;
    EXPECT_EQ(printed, first) << locale;
  }
  EXPECT_NE(first.find("請選擇功能 :"), std::string::npos);
}

}  // namespace
