// The three-way merge of an edit that another save overtook: what each side changed is taken,
// and only the lines that both changed are marked, as version control merges them. Checked
// against git merge-file, the reference, on a table of cases and on random ones.
#include "edit/text_merge.h"

#include <unistd.h>

#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const char kMineName[] = "your edit";
const char kTheirsName[] = "vemo2.txt now";

std::string merged(const std::string& base, const std::string& mine, const std::string& theirs,
                   bool& conflict, const char* lineEnd = "\n") {
  return text_merge::merge(base, mine, theirs, kMineName, kTheirsName, lineEnd, conflict);
}

std::string mark(const std::string& mine, const std::string& theirs) {
  return "<<<<<<< your edit\n" + mine + "=======\n" + theirs + ">>>>>>> vemo2.txt now\n";
}

TEST(TextMerge, TakesEachSidesChangesAndMarksOnlyWhatBothChanged) {
  const struct {
    const char* name;
    std::string base, mine, theirs;
    std::string merged;
    bool conflict;
  } cases[] = {
      {"mine alone changed", "a\nb\nc\n", "a\nB\nc\n", "a\nb\nc\n", "a\nB\nc\n", false},
      {"theirs alone changed", "a\nb\nc\n", "a\nb\nc\n", "a\nb\nC\n", "a\nb\nC\n", false},
      {"both changed, apart", "a\nb\nc\nd\ne\n", "A\nb\nc\nd\ne\n", "a\nb\nc\nd\nE\n",
       "A\nb\nc\nd\nE\n", false},
      {"the same change on both sides", "a\nb\nc\n", "a\nB\nc\n", "a\nB\nc\n", "a\nB\nc\n", false},
      {"a rename against a removal", "a\n王老師\nc\n", "a\n王小明\nc\n", "a\nc\n",
       "a\n" + mark("王小明\n", "") + "c\n", true},
      // The side marked as the list now holds the list's lines, not the base's.
      {"both renamed one line", "a\n王老師\nc\n", "a\n王小明\nc\n", "a\n王大明\nc\n",
       "a\n" + mark("王小明\n", "王大明\n") + "c\n", true},
      {"an addition far away stays out of the marks", "1\n2\n3\n4\n5\n6\n7\n8\n9\n",
       "1\nX\n3\n4\n5\n6\n7\n8\n9\n", "1\nY\n3\n4\n5\n6\n7\n8\n林志明\n9\n",
       "1\n" + mark("X\n", "Y\n") + "3\n4\n5\n6\n7\n8\n林志明\n9\n", true},
      {"additions at one place on both sides", "a\nb\n", "a\nX\nb\n", "a\nY\nb\n",
       "a\n" + mark("X\n", "Y\n") + "b\n", true},
      {"changes that touch", "a\nb\nc\nd\n", "a\nB\nc\nd\n", "a\nb\nC\nd\n",
       "a\n" + mark("B\nc\n", "b\nC\n") + "d\n", true},
      {"from empty", "", "a\n", "", "a\n", false},
  };
  for (const auto& c : cases) {
    bool conflict = !c.conflict;
    EXPECT_EQ(merged(c.base, c.mine, c.theirs, conflict), c.merged) << c.name;
    EXPECT_EQ(conflict, c.conflict) << c.name;
  }
}

TEST(TextMerge, EndsEachLineAsAsked) {
  bool conflict = true;
  EXPECT_EQ(merged("a\r\nb\r\nc\r\n", "a\r\nb\r\nC\r\n", "A\nb\nc\n", conflict, "\r\n"),
            "A\r\nb\r\nC\r\n");
  EXPECT_FALSE(conflict);
}

// What git merge-file makes of the three texts, and whether it marked a conflict.
std::string byGit(const std::filesystem::path& folder, const std::string& base,
                  const std::string& mine, const std::string& theirs, bool& conflict) {
  const auto write = [&](const char* name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
  };
  write("base", base);
  write("mine", mine);
  write("theirs", theirs);
  const std::string command = "cd '" + folder.string() +
                              "' && git merge-file -p -L 'your edit' -L base "
                              "-L 'vemo2.txt now' mine base theirs";
  FILE* out = ::popen(command.c_str(), "r");
  std::string text;
  char chunk[4096];
  for (size_t got; out != nullptr && (got = std::fread(chunk, 1, sizeof chunk, out)) > 0;) {
    text.append(chunk, got);
  }
  const int status = out != nullptr ? ::pclose(out) : -1;
  conflict = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  return text;
}

// One side's edit of `base`: each line kept, removed, replaced or preceded by a new one, the
// new lines named after `side` and numbered; now and then the change `shared` made instead, as
// both sides would make it.
std::string edited(const std::vector<std::string>& base, char side, std::mt19937& random,
                   const std::vector<int>& shared) {
  std::string text;
  int fresh = 0;
  for (size_t i = 0; i <= base.size(); ++i) {
    const int roll = shared[i] >= 0 && random() % 2 == 0 ? shared[i] : random() % 10;
    const std::string line = i < base.size() ? base[i] + "\n" : "";
    const std::string made = std::string(1, side) + std::to_string(fresh++) + "\n";
    const std::string both = "s" + std::to_string(i) + "\n";
    switch (roll) {
      case 0:  // removed
        break;
      case 1:  // replaced
        text += i < base.size() ? made : "";
        break;
      case 2:  // a line before it
        text += made + line;
        break;
      case 3:  // replaced as on the other side
        text += i < base.size() ? both : "";
        break;
      default:
        text += line;
    }
  }
  return text;
}

// The lines of every text are unique but for those both sides made alike, so that the line
// differences are the same whoever computes them: the merge must then be git's to the byte.
TEST(TextMerge, MergesAsGitMergeFileDoes) {
  if (std::system("git --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs git";
  char pattern[] = "/tmp/courses-merge-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path folder = pattern;
  std::mt19937 random(2026);
  int conflicts = 0;
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::string> base;
    const int lines = static_cast<int>(random() % 12);
    for (int i = 0; i < lines; ++i) base.push_back("b" + std::to_string(i));
    std::vector<int> shared(base.size() + 1, -1);
    for (int& change : shared) {
      if (random() % 4 == 0) change = static_cast<int>(random() % 4);
    }
    std::string baseText;
    for (const std::string& line : base) baseText += line + "\n";
    const std::string mine = edited(base, 'm', random, shared);
    const std::string theirs = edited(base, 't', random, shared);
    bool conflict = false, gitConflict = false;
    const std::string ours = merged(baseText, mine, theirs, conflict);
    const std::string git = byGit(folder, baseText, mine, theirs, gitConflict);
    ASSERT_EQ(ours, git) << "base:\n" << baseText << "mine:\n" << mine << "theirs:\n" << theirs;
    ASSERT_EQ(conflict, gitConflict) << ours;
    conflicts += conflict;
  }
  std::filesystem::remove_all(folder);
  EXPECT_GT(conflicts, 200) << "the cases seldom conflict";
}

}  // namespace
