#include "save/replaced_version.h"

#include <ctime>
#include <new>

#include "base/messages.h"
#include "history/history.h"
#include "text/terminal.h"

ReplacedVersion::ReplacedVersion(const std::filesystem::path& filePath, const ByteSource& replaced,
                                 VersionRecord record, std::ostream& out) {
  std::filesystem::path where;  // the folder that could not take it, if that was why
  std::string why;
  bool kept = false;
  try {
    kept = keep(filePath, replaced, record, where, why);
  } catch (const std::bad_alloc&) {
    // The save itself may still fit: the version is the one thing given up.
    why = messages::tr("there was not memory enough for it");
  }
  if (!kept) {
    history_.reset();
    kept_.clear();
    if (where.empty()) {
      messages::say(out, "No earlier version of vemo2.txt was kept: {1}\n", why);
    } else {
      messages::say(out, "No earlier version of vemo2.txt was kept: {1} {2}\n", ShownPath{where},
                    why);
    }
  }
}

bool ReplacedVersion::keep(const std::filesystem::path& filePath, const ByteSource& replaced,
                           VersionRecord& record, std::filesystem::path& where, std::string& why) {
  history_ = std::make_unique<History>(filePath);
  if (history_->open(true, where, why) != HistoryFolder::Open::kOpened) return false;
  record.replaced = static_cast<int64_t>(std::time(nullptr));
  record.user = HistoryFolder::userName();
  where = history_->location();
  std::string name;
  if (!history_->keep(replaced, record, name, why)) return false;
  kept_ = std::move(name);
  return true;
}

ReplacedVersion::~ReplacedVersion() {
  if (history_ == nullptr || kept_.empty()) return;
  try {
    history_->drop(kept_);
  } catch (const std::bad_alloc&) {
    // A version of a list that the file still holds stays: harmless, and the next save trims.
  }
}

void ReplacedVersion::saved() noexcept {
  if (history_ == nullptr) return;
  kept_.clear();
  try {
    history_->trim();
  } catch (const std::bad_alloc&) {
    // The oldest versions beyond the bounds go at the next save.
  }
}
