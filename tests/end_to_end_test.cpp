// The built program, run in a temporary folder with scripted typing: every byte it prints and
// every byte it leaves in the data file.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"
#include "test_support.h"

namespace {

// Held as a std::string so that the expected outputs below can join literals to it with +.
const std::string kPause = kPausePrompt;

TEST(Program, WithoutADataFile) {
  ProgramRun run;
  EXPECT_EQ(run.run({pressEnter()}), "Cannot open vemo2.txt!!\n" + kPause);
  EXPECT_EQ(run.exitStatus(), 0);
  EXPECT_TRUE(run.listing().empty());
}

TEST(Program, AMalformedFileIsLeftAlone) {
  // The word ninety stands on the tenth line, where a year belongs, and that is the line number
  // the message must name.
  const std::string file = "S\n1\nC\n1\nD\n0\n1\nN\nK\nninety\n1\nT\n";
  ProgramRun run;
  run.writeFile("vemo2.txt", file);
  EXPECT_EQ(run.run({pressEnter()}), "Cannot read vemo2.txt: line 10: expected a year\n" + kPause);
  EXPECT_EQ(run.exitStatus(), 0);
  EXPECT_EQ(run.readFile("vemo2.txt"), file);
}

TEST(Program, SavingTheSampleChangesNothing) {
  ProgramRun run;
  run.writeFile("vemo2.txt", sampleUniversity());
  // Choice 1 saves and then goes to the closing pause without showing the menu again, so a single
  // menu is expected.
  EXPECT_EQ(run.run({choose("1"), pressEnter()}), kMenu + kPause);
  EXPECT_EQ(run.exitStatus(), 0);
  EXPECT_EQ(run.readFile("vemo2.txt"), sampleUniversity());
  EXPECT_EQ(run.listing(), std::vector<std::string>{"vemo2.txt"});
}

TEST(Program, ASaveLeavesOtherFilesBesideTheList) {
  // An editor's swap file and a person's copies are theirs, however they are named.
  const std::vector<std::string> others = {".vemo2.txt.backup", ".vemo2.txt.orig",
                                           ".vemo2.txt.swp"};
  ProgramRun run;
  run.writeFile("vemo2.txt", kCampus);
  // Each file holds its own name, so one that was overwritten or mixed up with another shows when
  // read back.
  for (const std::string& name : others) run.writeFile(name, name);
  run.run({choose("8"),
           {"請輸入系所名稱: ", "空研究所\n", nullptr},
           {"請輸入教師姓名: ", "新老師\n", nullptr},
           choose("1"),
           pressEnter()});
  std::vector<std::string> expected = others;
  expected.push_back("vemo2.txt");
  EXPECT_EQ(run.listing(), expected);
  for (const std::string& name : others) EXPECT_EQ(run.readFile(name), name);
  // Proves that the save took place; otherwise the checks above would also pass for a program that
  // wrote nothing.
  EXPECT_NE(run.readFile("vemo2.txt"), kCampus);
}

TEST(Program, SpeaksAndSavesInThePlatformsLineEnds) {
  // The fixture comes in the other platform's line ends; the save writes this platform's.
  const std::string lf = sampleUniversity();
  std::string crlf;
  for (const char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  ProgramRun run;
  run.writeFile("vemo2.txt", windowsProgram() ? lf : crlf);
  run.run({choose("2"), {"請輸入教師姓名: ", "許文彬\n", nullptr}, choose("1"), pressEnter()});
  // The raw bytes are compared here, so a file left in the fixture's line ends fails.
  EXPECT_EQ(run.readRawFile("vemo2.txt"), withPlatformLineEnds(lf));
  EXPECT_EQ(run.rawPrinted(),
            withPlatformLineEnds(
                round("請輸入教師姓名:       教師姓名: 許文彬\n      學系名稱: 歷史學系\n\n") +
                kMenu + kPause));
}

TEST(Program, EndOfInputSavesNothing) {
  // Each script ends its input at another prompt; the file keeps its bytes.
  const std::vector<std::vector<Step>> scripts = {
      {},
      {choose("8"), {"請輸入系所名稱: ", "空研究所\n", nullptr}},
      {choose("8"),
       {"請輸入系所名稱: ", "空研究所\n", nullptr},
       {"請輸入教師姓名: ", "新老師\n", nullptr},
       choose("1")},  // ...ends at the pause after the save: that save keeps the addition
  };
  for (size_t i = 0; i < scripts.size(); ++i) {
    ProgramRun run;
    run.writeFile("vemo2.txt", kCampus);
    const std::string printed = run.run(scripts[i]);
    EXPECT_EQ(printed.substr(printed.size() - kPause.size()), kPause) << i;
    EXPECT_EQ(run.exitStatus(), 0) << i;
    // Only the script at index 2 answers 1 before its input ends. The one at index 1 makes the
    // same addition but stops at the menu, so its addition is lost.
    const bool saved = i == 2;
    EXPECT_EQ(run.readFile("vemo2.txt") == kCampus, !saved) << i;
  }
}

TEST(Program, AFailedSaveKeepsTheDialogue) {
  ProgramRun run;
  run.writeFile("vemo2.txt", kCampus);
  namespace fs = std::filesystem;
  // Puts a folder where the save wants its file. The file inside keeps the folder from being
  // empty, so clearing it away takes remove_all rather than remove.
  const auto folderInTheWay = [&] {
    fs::remove(run.path("vemo2.txt"));
    fs::create_directory(run.path("vemo2.txt"));
    run.writeFile("vemo2.txt/other", "x");
  };
  // Restores the list without the new teacher, so the name can reach the final file only from what
  // the program still holds in memory.
  const auto fileBack = [&] {
    fs::remove_all(run.path("vemo2.txt"));
    run.writeFile("vemo2.txt", kCampus);
  };
  // The expected output needs each callback to take effect before its 1 is acted on: the first
  // save meets the folder and returns to the menu, the second meets the file again and ends the
  // dialogue.
  const std::string printed = run.run({
      choose("8"),
      {"請輸入系所名稱: ", "空研究所\n", nullptr},
      {"請輸入教師姓名: ", "新老師\n", nullptr},
      {kChoicePrompt, "1\n", folderInTheWay},
      {kChoicePrompt, "1\n", fileBack},
      pressEnter(),
  });
  EXPECT_EQ(printed, round("請輸入系所名稱: 請輸入教師姓名: ") +
                         round("Cannot open vemo2.txt for writing!!\n") + kMenu + kPause);
  std::string expected = kCampus;
  const std::string emptyUnit = "空研究所\n0\n0\n";
  // The unit's first count goes from 0 to 1 and the name follows it; the second count stays 0, and
  // the rest of the list must match byte for byte.
  expected.replace(expected.find(emptyUnit), emptyUnit.size(), "空研究所\n1\n新老師\n0\n");
  EXPECT_EQ(run.readFile("vemo2.txt"), expected);
  EXPECT_EQ(run.listing(), std::vector<std::string>{"vemo2.txt"});
}

TEST(Program, AFullDiskKeepsTheOldFileAndTheDialogue) {
  ProgramRun run;
  const std::string sample = sampleUniversity();
  run.writeFile("vemo2.txt", sample);
  run.limitFileSize(static_cast<long>(sample.size() / 2));
  // The Windows program writes the LF list anew with CR LF; a save whose new list does not fit
  // replaces nothing, and so keeps no version either.
  const std::string printed =
      run.run({choose("1"), choose("2"), {"請輸入教師姓名: ", "x\n", nullptr}});
  // The search after the failed save shows that the dialogue goes on. The script then runs out at
  // the next menu, which leads straight to the pause.
  EXPECT_EQ(printed, round("Cannot write vemo2.txt!!\n") +
                         round("請輸入教師姓名:       沒有找到所輸入的教師\n") + kMenu + kPause);
  EXPECT_EQ(run.readFile("vemo2.txt"), sample);
  EXPECT_EQ(run.listing(), std::vector<std::string>{"vemo2.txt"});
}

TEST(Program, AdditionsSurviveASaveAndARestart) {
  ProgramRun run;
  run.writeFile("vemo2.txt", kCampus);
  // The course goes to another unit than its teacher's, so that the second run can show both. The
  // blank line before 115 must not be taken as the year: the listing below expects 115.
  run.run({
      choose("8"),
      {"請輸入系所名稱: ", "資訊工程學系\n", nullptr},
      {"請輸入教師姓名: ", "新老師\n", nullptr},
      choose("7"),
      {"請輸入系所名稱: ", "空研究所\n", nullptr},
      {"請輸入課程名稱: ", "新課\n", nullptr},
      {"請輸入課程代號: ", "NEW1\n", nullptr},
      {"請輸入教師姓名: ", "新老師\n", nullptr},
      {"請輸入開課年度: ", "\n115\n", nullptr},
      {"請輸入開課學期: ", "1\n", nullptr},
      choose("1"),
      pressEnter(),
  });
  // A second start in the same folder, so what it prints about the additions has come from the
  // saved file.
  const std::string printed = run.run({
      choose("4"),
      {"請輸入教師姓名: ", "新老師\n", nullptr},
      choose("2"),
      {"請輸入教師姓名: ", "新老師\n", nullptr},
  });
  EXPECT_EQ(printed,
            round("請輸入教師姓名: \n                  新課      NEW1  115    1    新老師      "
                  "空研究所\n") +
                round("請輸入教師姓名:       教師姓名: 新老師\n      學系名稱: 資訊工程學系\n\n") +
                kMenu + kPause);
}

TEST(Program, ALongNameIsKeptInWholeCharactersAndFoundAgain) {
  // 25 characters typed: 50 bytes, of which 48 are kept, never a character cut in two.
  std::string typed, kept;
  for (int i = 0; i < 25; ++i) typed += "名";
  kept = typed.substr(0, 48);
  ProgramRun run;
  run.writeFile("vemo2.txt", kCampus);
  run.run({choose("8"),
           {"請輸入系所名稱: ", "空研究所\n", nullptr},
           {"請輸入教師姓名: ", typed + "\n", nullptr},
           choose("1"),
           pressEnter()});
  EXPECT_NE(run.readFile("vemo2.txt").find("空研究所\n1\n" + kept + "\n"), std::string::npos);
  const Ran exported = run.runWithOptions({"--export", "teachers"});
  EXPECT_EQ(exported.status, 0) << exported.err;
  // The full typed name must still find the teacher, although only its first 48 bytes were stored.
  EXPECT_EQ(run.run({choose("2"), {"請輸入教師姓名: ", typed + "\n", nullptr}}),
            round("請輸入教師姓名:       教師姓名: " + kept + "\n      研究所名稱: 空研究所\n\n") +
                kMenu + kPause);
}

TEST(Program, ThePauseTakesAnyLine) {
  ProgramRun run;
  // A line of 200 characters with another line behind it must end the pause just as a bare Enter
  // does, with nothing more printed.
  EXPECT_EQ(run.run({{kPausePrompt, std::string(200, 'x') + "\nmore\n", nullptr}}),
            "Cannot open vemo2.txt!!\n" + kPause);
  EXPECT_EQ(run.exitStatus(), 0);
}

TEST(Program, SavesThroughASymbolicLink) {
  ProgramRun run;
  std::filesystem::create_directory(run.path("data"));
  run.writeFile("data/list.txt", kCampus);
  std::filesystem::create_symlink("data/list.txt", run.path("vemo2.txt"));
  run.run({choose("8"),
           {"請輸入系所名稱: ", "空研究所\n", nullptr},
           {"請輸入教師姓名: ", "新老師\n", nullptr},
           choose("1"),
           pressEnter()});
  // A save that put a new file in place of vemo2.txt would replace the link itself and leave
  // data/list.txt with the old list.
  EXPECT_TRUE(std::filesystem::is_symlink(run.path("vemo2.txt")));
  EXPECT_NE(run.readFile("data/list.txt").find("空研究所\n1\n新老師\n"), std::string::npos);
}

}  // namespace
