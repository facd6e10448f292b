// The backups of distinct lists never share a name, however their paths are spelt, and a name
// fits a file system whatever the length of the path.
#include "files/backup_folder.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::string nameFor(const std::string& path) {
  return std::filesystem::path(BackupFolder::pathFor(path)).filename().string();
}

TEST(BackupFolder, DistinctListsGetDistinctNames) {
  const std::string deep = "/srv/" + std::string(300, 'd') + "/";
  const std::vector<std::vector<std::string>> alike = {
      {"/srv/a/b/vemo2.txt", "/srv/a%b/vemo2.txt", "/srv/a%2Fb/vemo2.txt", "/srv/a%%b/vemo2.txt"},
      {"/srv/x:/vemo2.txt", "/srv/x%3A/vemo2.txt", "/srv/x?/vemo2.txt"},
      {"/srv/a\x9b/vemo2.txt", "/srv/a%9B/vemo2.txt", u8"/srv/a\u009b/vemo2.txt",
       "/srv/a%C2%9B/vemo2.txt"},
      {"/a" + deep + "vemo2.txt", "/b" + deep + "vemo2.txt", deep + "vemo2.txt"},
  };
  for (const auto& paths : alike) {
    for (size_t i = 0; i < paths.size(); ++i) {
      const std::string name = nameFor(paths[i]);
      EXPECT_LE(name.size(), 200u) << paths[i];
      EXPECT_EQ(name.find_first_of("/\\:?*<>|\""), std::string::npos) << name;
      for (size_t j = i + 1; j < paths.size(); ++j) {
        EXPECT_NE(name, nameFor(paths[j])) << paths[i] << " and " << paths[j];
      }
    }
  }
  EXPECT_EQ(nameFor("/srv/lists/vemo2.txt"), "%2Fsrv%2Flists%2Fvemo2.txt");
  // A folder's name stands as it is, but for the bytes that a terminal listing the folder
  // could take for a C1 control (0x9B is CSI): a stray byte 0x80-0x9F and U+0080-U+009F.
  const struct {
    std::string path;
    std::string name;
  } kept[] = {
      {u8"/課程/vemo2.txt", u8"%2F課程%2Fvemo2.txt"},                // UTF-8 continues in 0x80-0xBF
      {"/\xbd\xd2\xb5{/vemo2.txt", "%2F\xbd\xd2\xb5{%2Fvemo2.txt"},  // Big5
      {"/2026\x9b"
       "2J\x9bH\x9f\x80/vemo2.txt",
       "%2F2026%9B2J%9BH%9F%80%2Fvemo2.txt"},
      {u8"/a\u009b\u009f/vemo2.txt", "%2Fa%C2%9B%C2%9F%2Fvemo2.txt"},
  };
  for (const auto& k : kept) EXPECT_EQ(nameFor(k.path), k.name) << k.path;
}

}  // namespace
