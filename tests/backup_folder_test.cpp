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
}

}  // namespace
