/*
 * Works out where a data file's versions stand and opens the state folder above them, with which
 * each platform's open() begins.
 */
#include "history/history_folder.h"

#include "files/backup_folder.h"

std::filesystem::path HistoryFolder::pathFor(const std::filesystem::path& filePath) {
  return BackupFolder::location() / "history" / BackupFolder::nameFor(filePath);
}

HistoryFolder::Open HistoryFolder::openState(BackupFolder& state, bool make,
                                             std::filesystem::path& where, std::string& why) {
  where = BackupFolder::location();
  // A failure that leaves `why` empty is told as missing, one with words as refused.
  if (make ? state.open(why) : state.openExisting(why)) return Open::kOpened;
  return why.empty() ? Open::kMissing : Open::kRefused;
}
