// A list named on the command line, as a dropped file, "Open with" or a shortcut names it: the
// program started elsewhere holds the very dialogue it holds in the list's folder, and a name
// that is no list is refused with a message that names it.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"
#include "test_support.h"
#include "text/big5_text.h"

namespace {

// A name of these Big5 sources as it stands on the disk for the program under test: Wine keeps
// a Windows name in UTF-8.
std::string onDisk(const std::string& big5) {
  if (!windowsProgram()) return big5;
  std::string utf8;
  Big5Text(Big5Text::Direction::kToUtf8).appendReplacing(big5, utf8);
  return utf8;
}

// A run of the program under test, which Wine hands a UTF-8 command line only in a UTF-8
// locale.
void prepare(ProgramRun& run) {
  if (windowsProgram()) run.useLocale("C.UTF-8");
}

// A dialogue that looks up, adds a teacher and saves.
std::vector<Step> dialogue() {
  return {choose("6"),
          {"請輸入系所名稱: ", "物理學系\n", nullptr},
          choose("8"),
          {"請輸入系所名稱: ", "物理學系\n", nullptr},
          {"請輸入教師姓名: ", "新老師\n", nullptr},
          choose("1"),
          pressEnter()};
}

TEST(ListArgument, TheFolderOrItsListGiveTheDialogueOfARunThere) {
  ProgramRun there;
  prepare(there);
  there.writeFile("vemo2.txt", sampleUniversity());
  const std::string expected = there.run(dialogue());
  const std::string saved = there.readRawFile("vemo2.txt");
  for (const std::string name : {"課程清單", "課程清單/vemo2.txt"}) {
    ProgramRun elsewhere;
    std::filesystem::create_directory(elsewhere.path(onDisk("課程清單")));
    elsewhere.writeFile(onDisk("課程清單/vemo2.txt"), sampleUniversity());
    ProgramRun started;  // in a folder of its own, away from the list
    prepare(started);
    const std::string named = spelled(elsewhere.path(onDisk(name)));
    started.useArguments({named});
    EXPECT_EQ(started.run(dialogue()), expected) << name;
    EXPECT_EQ(started.exitStatus(), 0) << name;
    EXPECT_EQ(elsewhere.readRawFile(onDisk("課程清單/vemo2.txt")), saved) << name;
    EXPECT_TRUE(started.listing().empty()) << name;
    // An option works on the named list too.
    const Ran checked = started.runWithOptions({named, "--check"});
    EXPECT_EQ(checked.status, 0) << name << ": " << checked.err;
    EXPECT_EQ(checked.out.rfind("vemo2.txt: 3 colleges", 0), 0u) << name;
  }
  // The list named as it is, and as ./vemo2.txt, in its own folder.
  for (const std::string name : {"vemo2.txt", "./vemo2.txt"}) {
    ProgramRun here;
    prepare(here);
    here.writeFile("vemo2.txt", sampleUniversity());
    here.useArguments({name});
    EXPECT_EQ(here.run(dialogue()), expected) << name;
    EXPECT_EQ(here.exitStatus(), 0) << name;
    EXPECT_EQ(here.readRawFile("vemo2.txt"), saved) << name;
  }
}

TEST(ListArgument, ANameThatIsNoListIsRefused) {
  ProgramRun folder;
  std::filesystem::create_directory(folder.path(onDisk("空的資料夾")));
  folder.writeFile(onDisk("其他.txt"), sampleUniversity());
  const struct {
    const char* name;
    const char* why;
  } cases[] = {
      {"沒有這個", "there is no such file or folder"},
      {"空的資料夾", "the folder holds no vemo2.txt"},
      {"其他.txt", "a list is a file named vemo2.txt"},
  };
  for (const auto& c : cases) {
    const std::string named = spelled(folder.path(onDisk(c.name)));
    const std::string shown = spelled(folder.path(c.name));  // in the console's Big5
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{named}, std::vector<std::string>{named, "--check"}}) {
      ProgramRun started;
      prepare(started);
      const Ran ran = started.runWithOptions(words);
      EXPECT_EQ(ran.err, "courses: no list at " + shown + ": " + c.why + "; see courses --help\n");
      // On Windows a run without an option has a console of its own: the refusal pauses.
      const bool pauses = windowsProgram() && words.size() == 1;
      EXPECT_EQ(ran.out, pauses ? withPlatformLineEnds("Press <enter> to continue ...\n") : "")
          << c.name;
      EXPECT_EQ(ran.status, 1) << c.name;
      EXPECT_TRUE(started.listing().empty()) << c.name;
    }
  }
  EXPECT_EQ(folder.listing(), (std::vector<std::string>{onDisk("其他.txt"), onDisk("空的資料夾")}));
}

}  // namespace
