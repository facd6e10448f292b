// The exported page in process: every name is text on it, whatever it holds, and a name that
// is not Big5 stops the export before anything is written. The browser test opens it.
#include <fcntl.h>
#include <sys/stat.h>

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "list/school.h"
#include "options/html_export.h"
#include "program_run.h"
#include "test_support.h"

namespace {

const PageDates kDates = {"2026-12-17 21:05", "2026-12-17T21:05", "2026-12-18 08:00",
                          "2026-12-18T08:00"};

// The page of `list`, which must export.
std::string pageOf(const std::string& list) {
  const auto school = load(list);
  EXPECT_NE(school, nullptr);
  if (school == nullptr) return "";
  std::ostringstream page;
  std::string failure;
  EXPECT_TRUE(exportPage(*school, kDates, page, failure)) << failure;
  return page.str();
}

// How many times `part` stands in `text`.
size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(Page, EveryNameIsTextAndEveryControlIsVisible) {
  struct Case {
    const char* name;
    std::string stored;  // as the list holds it
    std::string shown;   // as the page holds it, in UTF-8
  };
  const Case cases[] = {
      {"a script", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"an image's handler", "<img src=x onerror=alert(2)>", "&lt;img src=x onerror=alert(2)&gt;"},
      {"out of an attribute", "\"><svg onload=alert(3)>", "&quot;&gt;&lt;svg onload=alert(3)&gt;"},
      {"a quote", "O'Brien", "O&#39;Brien"},
      {"a reference that stays text", "&amp; &#60;", "&amp;amp; &amp;#60;"},
      {"a trail byte \\ and blanks", " 許功  課 ", u8" 許功  課 "},
      {"an escape and a tab", "A\x1b]0;x\x07\tB", "A^[]0;x^G^IB"},
      {"a DEL", "C\x7f", "C^?"},
  };
  for (const Case& c : cases) {
    const std::string list = "S\n1\n" + c.stored + "\n1\n" + c.stored + "\n1\n" + c.stored +
                             "\n1\n" + c.stored + "\n" + c.stored + "\n93\n1\n" + c.stored +
                             "\n0\n";
    const std::string page = pageOf(list);
    // The college's and the unit's name in the contents, as heading and caption; the teacher,
    // the course's name, code and teacher.
    EXPECT_GE(occurrences(page, c.shown), 7u) << c.name;
    EXPECT_EQ(occurrences(page, "<script"), 1u) << c.name;
    EXPECT_EQ(occurrences(page, "<img"), 0u) << c.name;
    EXPECT_EQ(occurrences(page, "<svg"), 0u) << c.name;
    EXPECT_EQ(occurrences(page, "\x1b"), 0u) << c.name;
  }
}

TEST(Page, LetsOnlyItsOwnScriptAndStyleRun) {
  const std::string page = pageOf(kOneCollege);
  EXPECT_EQ(
      page.rfind("<!DOCTYPE html>\n<html lang=\"zh-Hant\">\n<head>\n<meta charset=\"utf-8\">", 0),
      0u);
  EXPECT_NE(page.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                      "script-src 'sha256-"),
            std::string::npos);
  EXPECT_EQ(occurrences(page, "'unsafe-inline'"), 0u);
  EXPECT_EQ(occurrences(page, " style=\""), 0u);  // no style that the policy would block
  EXPECT_EQ(occurrences(page, "http"), 1u);       // the policy's http-equiv: nothing is fetched
  // Without the script, only the search box (and its count) and the line for a search that
  // keeps nothing are hidden: everything shows.
  EXPECT_EQ(occurrences(page, " hidden"), 3u);
}

TEST(Page, RefusesANameThatIsNotBig5AndWritesNothing) {
  struct Case {
    const char* name;
    std::string file;
    std::string failure;
  };
  const Case cases[] = {
      {"school", "S\xa4\n0\n", "the school's name is not Big5"},
      {"college", "S\n2\nC\n0\n0\nC\xa4\x30\n0\n0\n", "the name of college 2 is not Big5"},
      // The first in the order of the file: a unit of college 1 before college 2's name.
      {"in the file's order", "S\n2\nC\n0\n1\nI\xa4\n0\n0\nC\xa4\x30\n0\n0\n",
       "the name of institute 1 of college 1 is not Big5"},
      {"unit", "S\n1\nC\n0\n1\nI\xa4\n0\n0\n", "the name of institute 1 of college 1 is not Big5"},
      {"teacher", "S\n1\nC\n1\nD\n2\nT\n\xa4\n0\n0\n",
       "the name of teacher 2 of department 1 of college 1 is not Big5"},
      {"code", "S\n1\nC\n1\nD\n0\n1\nN\n\xa4\x30\n1\n1\nT\n0\n",
       "the code of course 1 of department 1 of college 1 is not Big5"},
      {"course's teacher", "S\n1\nC\n1\nD\n0\n2\nN\nK\n1\n1\nT\nN\nK\n1\n1\n\xfe\n0\n",
       "the teacher's name of course 2 of department 1 of college 1 is not Big5"},
  };
  for (const Case& c : cases) {
    const auto school = load(c.file);
    ASSERT_NE(school, nullptr) << c.name;
    std::ostringstream page;
    std::string failure;
    EXPECT_FALSE(exportPage(*school, kDates, page, failure)) << c.name;
    EXPECT_EQ(failure, c.failure) << c.name;
    EXPECT_EQ(page.str(), "") << c.name;
  }
}

// The program writes the page as its bytes are, LF line ends on every platform (a Windows
// console's CR LF would be text the page does not hold), and nothing for a list it refuses.
// The program's page is the page of its list, dated by the file's last change and by the
// export (SOURCE_DATE_EPOCH, where it is set, as reproducible builds set it), in local time.
TEST(Page, TheProgramWritesItAsItIs) {
  ProgramRun run;
  run.writeFile("vemo2.txt", kOneCollege);
  const timespec changed[2] = {{1797541500, 0}, {1797541500, 0}};  // 2026-12-17 21:05 UTC
  ASSERT_EQ(::utimensat(AT_FDCWD, run.path("vemo2.txt").c_str(), changed, 0), 0);
  ::setenv("TZ", "UTC", 1);
  ::setenv("SOURCE_DATE_EPOCH", "1797580800", 1);  // 2026-12-18 08:00 UTC
  const Ran page = run.runWithOptions({"--export", "html"});
  ::unsetenv("SOURCE_DATE_EPOCH");
  ::unsetenv("TZ");
  EXPECT_EQ(page.status, 0);
  EXPECT_EQ(page.err, "");
  if (!windowsProgram()) {  // the Windows program has the time zone of its Wine prefix
    EXPECT_EQ(page.out, pageOf(kOneCollege));
    EXPECT_NE(page.out.find(u8"<p class=\"dates\">清單修改於 <time datetime=\"2026-12-17T21:05\">"
                            u8"2026-12-17 21:05</time>，匯出於 <time datetime=\"2026-12-18T08:00\">"
                            u8"2026-12-18 08:00</time></p>"),
              std::string::npos);
  } else {
    EXPECT_NE(page.out.find("<p class=\"dates\">"), std::string::npos);
  }
  run.writeFile("vemo2.txt", "S\n1\nC\n1\nD\n2\nT\n\xa4\n0\n0\n");
  const Ran refused = run.runWithOptions({"--export", "html"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "Cannot export vemo2.txt: the name of teacher 2 of department 1 of college 1 is not "
            "Big5\n");
}

}  // namespace
