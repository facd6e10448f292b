// What one version of a list has that another has not, in words.
#include "history/list_changes.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

TEST(ListChanges, TellsWhatChangedByKind) {
  const std::string list = kOneCollege;
  // Replaces every occurrence and goes on searching after the text just put in. That matters where
  // the new text holds the old one: 理學院 turned into 理學院X would otherwise be found again at the
  // same place without end.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = list;
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
    return text;
  };
  struct Case {
    const char* name;
    std::string after;
    const char* words;
  };
  // A teacher renamed everywhere also changes the course that names the teacher, so two kinds are
  // reported. Where a record is added, the edit takes in the count above it, 2 becoming 3, or the
  // new name would be read as the next field. Swapping two teachers changes no record, so order
  // alone does not count.
  const std::vector<Case> cases = {
      {"nothing", list, "no record changed"},
      {"a teacher renamed everywhere", replaced("李小華", "李大華"),
       "1 teacher renamed, 1 course changed"},
      {"a teacher added", replaced("2\n王大明\n李小華\n", "3\n王大明\n李小華\n新老師\n"),
       "+1 teacher"},
      {"two teachers swapped", replaced("王大明\n李小華\n2", "李小華\n王大明\n2"),
       "no record changed"},
      {"a course's year", replaced("PHYS2001\n112", "PHYS2001\n113"), "1 course changed"},
      {"a course's code", replaced("PHYS2001", "PHYS2002"), "1 course changed"},
      {"a course's name", replaced("古典力學", "力學"), "1 course changed"},
      {"a unit renamed", replaced("光電科學研究所", "光學研究所"), "1 unit renamed"},
      {"a college renamed", replaced("理學院", "理學院X"), "1 college renamed"},
      {"a college and its department renamed",
       replaced("理學院\n1\n物理學系", "理學院X\n1\n物理系"), "1 college renamed, 1 unit renamed"},
      {"two courses' years changed", replaced("\n112\n", "\n111\n"), "2 courses changed"},
      {"a college removed", "北山大學\n0\n", "-1 college, -2 units, -3 teachers, -2 courses"},
  };
  const auto before = load(list);
  ASSERT_NE(before, nullptr);
  for (const Case& c : cases) {
    const auto after = load(c.after);
    ASSERT_NE(after, nullptr) << c.name;
    EXPECT_EQ(ListChanges::between(*before, *after).words(), c.words) << c.name;
  }
  // The same totals that the removed college above reports as lost.
  EXPECT_EQ(ListSize::of(*before).words(), "1 college, 2 units, 3 teachers, 2 courses");
}

}  // namespace
