#include "list_editor.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data_folder.h"
#include "edit_file.h"
#include "file_input.h"
#include "list_tools.h"
#include "program.h"
#include "school.h"
#include "text_form.h"

namespace {

#ifdef _WIN32
const char kLineEnd[] = "\r\n";
#else
const char kLineEnd[] = "\n";
#endif

// What came of the text that the editor left.
enum class Edited { kSaved, kNothingChanged, kAgain, kNotSaved };

// Tells which names the text cannot hold, with their lines in the data file.
void reportUneditable(std::ostream& err) {
  const DataFolder folder(kDataFileName);
  int fd = -1;
  FileFacts facts;
  if (folder.openFile(false, fd, facts) != DataFolder::Open::kOpened) {
    err << "Cannot open vemo2.txt!!\n";
    return;
  }
  FileInput file(fd);
  printUneditableNames(file, err);
}

// Asks the person at the terminal what to do with a text that could not be read: true to edit
// it again, false to leave without saving.
bool askToEditAgain(std::istream& in, std::ostream& err) {
  for (;;) {
    err << "Edit the text again (e), or leave without saving (q)? [e] ";
    err.flush();
    std::string answer;
    if (!std::getline(in, answer)) {
      err << '\n';
      return false;
    }
    if (answer.empty() || answer == "e" || answer == "E") return true;
    if (answer == "q" || answer == "Q") return false;
  }
}

// Saves the list that `dataFile` holds in place of `loaded`'s, and tells how it went.
Edited save(const School& loaded, const std::string& dataFile, EditFile& file, std::ostream& out,
            std::ostream& err) {
  std::istringstream bytes(dataFile);
  std::string failure;
  const std::unique_ptr<School> edited = School::read(bytes, failure);
  if (edited == nullptr) {
    err << "Cannot save vemo2.txt: " << failure << '\n';
  } else {
    switch (edited->saveInPlaceOf(loaded, err)) {
      case School::Replaced::kSaved:
        out << "vemo2.txt saved: ";
        printSize(*edited, out);
        out << " (it held ";
        printSize(loaded, out);
        out << "); ";
        printUnlisted(*edited, out);
        return Edited::kSaved;
      case School::Replaced::kChanged:
        file.keep();
        err << "vemo2.txt changed while it was being edited (another copy saved it, or it was "
               "edited or removed): nothing was saved. The edited text is kept in "
            << file.path() << "; run courses --edit again and carry the changes over from it.\n";
        return Edited::kNotSaved;
      case School::Replaced::kFailed:
        break;
    }
  }
  file.keep();
  err << "vemo2.txt was not saved; the edited text is kept in " << file.path() << '\n';
  return Edited::kNotSaved;
}

// Reads what the editor left in `file`, `written` being what the program put there, and saves
// it if it reads.
Edited takeEdit(const School& loaded, const std::string& written, EditFile& file, bool typed,
                std::istream& in, std::ostream& out, std::ostream& err) {
  std::string text;
  if (!file.read(text)) {
    file.keep();
    err << "Cannot read the edited text " << file.path() << "; vemo2.txt was not saved\n";
    return Edited::kNotSaved;
  }
  if (text == written) return Edited::kNothingChanged;
  std::string dataFile;
  std::vector<TextForm::Report> reports;
  switch (TextForm::read(text, dataFile, reports)) {
    case TextForm::Outcome::kEmpty:
      return Edited::kNothingChanged;
    case TextForm::Outcome::kRead: {
      std::ostringstream unchanged;
      loaded.write(unchanged);
      if (dataFile == unchanged.str()) return Edited::kNothingChanged;
      return save(loaded, dataFile, file, out, err);
    }
    case TextForm::Outcome::kRefused:
      break;
  }
  for (const TextForm::Report& report : reports) {
    err << EditFile::kName << ": line " << report.line << ": " << report.what << '\n';
  }
  if (typed && askToEditAgain(in, err)) {
    if (file.rewrite(TextForm::withReports(text, reports, EditFile::kName, kLineEnd))) {
      return Edited::kAgain;
    }
    err << "Cannot write " << file.path() << '\n';
  }
  if (typed) {
    err << "vemo2.txt: nothing was saved\n";
  } else {
    file.keep();
    err << "vemo2.txt was not saved; the edited text is kept in " << file.path() << '\n';
  }
  return Edited::kNotSaved;
}

}  // namespace

int editList(std::istream& in, bool typed, std::ostream& out, std::ostream& err) {
  const std::unique_ptr<School> loaded = loadSchool(err);
  if (loaded == nullptr) return 1;
  std::string text;
  if (!TextForm::write(*loaded, kLineEnd, text)) {
    reportUneditable(err);
    return 1;
  }
  EditFile file;
  std::string failure;
  if (!file.create(text, failure)) {
    err << "Cannot edit vemo2.txt: " << failure << '\n';
    return 1;
  }
  for (;;) {
    out.flush();
    err.flush();
    if (!file.edit()) {
      err << "vemo2.txt was not saved: the editor (" << EditFile::editor() << ") failed\n";
      return 1;
    }
    switch (takeEdit(*loaded, text, file, typed, in, out, err)) {
      case Edited::kSaved:
        out.flush();
        return out ? 0 : 1;
      case Edited::kNothingChanged:
        err << "vemo2.txt: nothing changed\n";
        return 0;
      case Edited::kNotSaved:
        return 1;
      case Edited::kAgain:
        // Handed back with its reports, the text must be read again whether or not it changes.
        text.clear();
        break;
    }
  }
}
