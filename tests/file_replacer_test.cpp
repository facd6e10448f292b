// Replacing a file safely: success, permissions, links, and failures that keep the old bytes.
#include "save/file_replacer.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "files/data_folder.h"
#include "program_run.h"
#include "save/save_lock.h"

namespace {

using Result = FileReplacer::Result;

// Replaces the file at `path` as a save does: after a look at what stands there.
Result replace(const std::string& path, const std::string& bytes) {
  DataFolder folder(path);
  int fd = -1;
  FileFacts facts;
  const DataFolder::Open found = folder.openFile(false, fd, facts);
  if (found == DataFolder::Open::kNotAFile) return Result::kCannotCreate;
  if (fd >= 0) ::close(fd);
  FileReplacer file(folder, found == DataFolder::Open::kOpened ? &facts : nullptr, facts.size);
  const Result opened = file.open();
  if (opened != Result::kDone) return opened;
  file.buffer().sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file.commit();
}

mode_t permissions(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(FileReplacer, ReplacesTheBytesAndKeepsThePermissions) {
  ProgramRun folder;
  folder.writeFile("vemo2.txt", "old\n");
  ASSERT_EQ(::chmod(folder.path("vemo2.txt").c_str(), 0640), 0);
  const std::string large(3 << 20, 'x');  // more than one buffer
  EXPECT_EQ(replace(folder.path("vemo2.txt"), large), Result::kDone);
  EXPECT_EQ(folder.readFile("vemo2.txt"), large);
  EXPECT_EQ(permissions(folder.path("vemo2.txt")), 0640u);
  EXPECT_EQ(folder.listing(), std::vector<std::string>{"vemo2.txt"});
}

TEST(FileReplacer, CreatesAMissingFile) {
  ProgramRun folder;
  EXPECT_EQ(replace(folder.path("vemo2.txt"), "new\n"), Result::kDone);
  EXPECT_EQ(folder.readFile("vemo2.txt"), "new\n");
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(permissions(folder.path("vemo2.txt")), 0666u & ~mask);
}

TEST(FileReplacer, ReplacesTheTargetOfALink) {
  ProgramRun folder;
  std::filesystem::create_directory(folder.path("data"));
  folder.writeFile("data/real.txt", "old\n");
  std::filesystem::create_symlink("data/real.txt", folder.path("vemo2.txt"));
  EXPECT_EQ(replace(folder.path("vemo2.txt"), "new\n"), Result::kDone);
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path("vemo2.txt")));
  EXPECT_EQ(folder.readFile("data/real.txt"), "new\n");
  EXPECT_EQ(folder.listing(), (std::vector<std::string>{"data", "vemo2.txt"}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path("data")),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(FileReplacer, AFolderInTheWayIsNotReplaced) {
  ProgramRun folder;
  std::filesystem::create_directory(folder.path("vemo2.txt"));
  folder.writeFile("vemo2.txt/keep", "kept\n");
  EXPECT_EQ(replace(folder.path("vemo2.txt"), "new\n"), Result::kCannotCreate);
  EXPECT_EQ(folder.readFile("vemo2.txt/keep"), "kept\n");
  EXPECT_EQ(folder.listing(), std::vector<std::string>{"vemo2.txt"});
}

TEST(FileReplacer, NoFolderToWriteIn) {
  ProgramRun folder;
  EXPECT_EQ(replace(folder.path("missing/vemo2.txt"), "new\n"), Result::kCannotCreate);
  EXPECT_TRUE(folder.listing().empty());
}

// Writes fail once a file would pass `bytes`, as on a full disk, while this object lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_;
  void (*previousHandler_)(int);
};

TEST(FileReplacer, AFailingWriteKeepsTheOldBytes) {
  ProgramRun folder;
  folder.writeFile("vemo2.txt", "old\n");
  for (const size_t size : {size_t{5000}, size_t{3} << 20}) {  // failing at the end, or midway
    Result result;
    {
      FileSizeLimit limit(4096);
      result = replace(folder.path("vemo2.txt"), std::string(size, 'x'));
    }
    EXPECT_EQ(result, Result::kCannotWrite) << size;
    EXPECT_EQ(folder.readFile("vemo2.txt"), "old\n") << size;
    EXPECT_EQ(folder.listing(), std::vector<std::string>{"vemo2.txt"}) << size;
  }
}

}  // namespace

// Another file put at the name after the save looked (same size, same time, other bytes, or
// the very same bytes): the save writes nothing over it, by rename or in place.
TEST(FileReplacer, AnotherFileAtTheNameSinceTheLookIsLeftAlone) {
  for (const FileReplacer::Way way : {FileReplacer::Way::kBest, FileReplacer::Way::kInPlace}) {
    ProgramRun folder;
    folder.writeFile("vemo2.txt", "old\n");
    DataFolder data(folder.path("vemo2.txt"));
    int fd = -1;
    FileFacts looked;
    ASSERT_EQ(data.openFile(false, fd, looked), DataFolder::Open::kOpened);
    ::close(fd);
    folder.writeFile("other.txt", "old\n");
    ASSERT_EQ(::rename(folder.path("other.txt").c_str(), folder.path("vemo2.txt").c_str()), 0);
    FileReplacer file(data, &looked, looked.size, way);
    Result result = file.open();
    if (result == Result::kDone) {
      file.buffer().sputn("new\n", 4);
      result = file.commit();
    }
    EXPECT_EQ(result, Result::kReplacedMeanwhile);
    EXPECT_EQ(folder.readRawFile("vemo2.txt"), "old\n");
    EXPECT_EQ(folder.listing(), std::vector<std::string>{"vemo2.txt"});
  }
}

// A copy that waited for the lock on the old file, while a save put a new one at the name,
// looks again once it has it: the lock that counts is the new file's.
TEST(SaveLock, AWaiterLocksTheFileThatIsAtTheNameNow) {
  ProgramRun folder;
  folder.writeFile("vemo2.txt", "old\n");
  DataFolder data(folder.path("vemo2.txt"));
  auto holder = std::make_unique<SaveLock>(data);
  ASSERT_TRUE(holder->take(std::chrono::milliseconds(0)));
  SaveLock waiter(data);
  EXPECT_FALSE(waiter.take(std::chrono::milliseconds(50)));  // it holds the old file open
  folder.writeFile("new.txt", "new\n");
  ASSERT_EQ(::rename(folder.path("new.txt").c_str(), folder.path("vemo2.txt").c_str()), 0);
  holder.reset();
  SaveLock next(data);
  ASSERT_TRUE(next.take(std::chrono::milliseconds(0)));  // a copy that came later: the new file
  EXPECT_FALSE(waiter.take(std::chrono::milliseconds(50)));
}
