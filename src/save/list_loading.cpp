#include "save/list_loading.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "base/messages.h"
#include "files/backup_folder.h"
#include "files/data_folder.h"
#include "files/file_input.h"
#include "files/native_path.h"
#include "list/school.h"
#include "text/terminal.h"

std::unique_ptr<School> loadSchool(std::ostream& out) {
  auto folder = std::make_unique<DataFolder>(kDataFileName);
  // A save in place that failed or was cut short leaves its backup: the file may be torn.
  const std::filesystem::path backup = BackupFolder::pathFor(folder->keyPath());
  std::error_code error;
  if (std::filesystem::exists(backup, error)) {
    messages::say(out,
                  "An earlier save of vemo2.txt did not finish: a copy of the list from before it "
                  "is in {1}\n",
                  ShownPath{backup});
  }
  int fd = -1;
  FileFacts facts;
  if (folder->openFile(false, fd, facts) != DataFolder::Open::kOpened) {
    out << "Cannot open vemo2.txt!!\n";
    return nullptr;
  }
  std::string failure;
  std::unique_ptr<School> school;
  bool failed = false;
  {
    // Closed before the menu, so that the save may replace the file on any platform.
    FileInput in(fd);
    school = School::read(in, failure);
    failed = in.failed();
  }
  if (failed) {
    // A read that failed ends the bytes short: what came before is not the list.
    out << "Cannot open vemo2.txt!!\n";
    return nullptr;
  }
  if (school == nullptr) {
    // A malformed file must never reach the menu: its next save would overwrite the user's
    // data with what could not be read.
    messages::say(out, "Cannot read vemo2.txt: {1}\n", failure);
    return nullptr;
  }
  school->keepDataFolder(std::move(folder));
  return school;
}

std::unique_ptr<School> loadSchoolForOption(std::ostream& err) {
  std::unique_ptr<School> school = loadSchool(err);
  if (school == nullptr) sayWhereListsAre(err);
  return school;
}

void sayWhereListsAre(std::ostream& err) {
  std::error_code error;
  if (std::filesystem::symlink_status(kDataFileName, error).type() !=
      std::filesystem::file_type::not_found) {
    return;  // there is a list: what is wrong with it was said
  }
  const std::filesystem::path sample = installedSample(kDataFileName);
  if (std::filesystem::is_regular_file(sample, error)) {
    messages::say(err, "The sample list is {1}; copy it here to try the program.\n",
                  ShownPath{sample});
  }
  messages::say(err,
                "A list in another folder opens with courses FOLDER (or the folder dropped on "
                "the program); see courses --help\n");
}
