#include "options/list_editor.h"

#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/memory_input.h"
#include "base/messages.h"
#include "base/string_output.h"
#include "edit/edit_file.h"
#include "edit/kept_edit.h"
#include "edit/text_form.h"
#include "edit/text_merge.h"
#include "files/data_folder.h"
#include "files/file_input.h"
#include "history/list_changes.h"
#include "list/college.h"
#include "list/course.h"
#include "list/school.h"
#include "options/list_report.h"
#include "options/name_walk.h"
#include "save/list_loading.h"
#include "save/list_save.h"
#include "text/terminal.h"

namespace {

using messages::say;
using messages::sayn;

#ifdef _WIN32
const char kLineEnd[] = "\r\n";
#else
const char kLineEnd[] = "\n";
#endif

// What came of the text that the editor left. kOvertaken: the list changed meanwhile, and the
// person at the terminal may carry the edit over.
enum class Edited { kSaved, kNothingChanged, kAgain, kNotSaved, kOvertaken };

// An output stream that holds nothing and only tells whether what is written to it is exactly
// `expected`.
class SameBytes : public std::ostream {
 public:
  explicit SameBytes(std::string_view expected) : std::ostream(&buffer_), buffer_(expected) {}
  bool same() { return flush() && buffer_.at == buffer_.expected.size() && buffer_.same; }

 private:
  struct Buffer : std::streambuf {
    explicit Buffer(std::string_view bytes) : expected(bytes) {}
    std::streamsize xsputn(const char* data, std::streamsize size) override {
      const auto n = static_cast<size_t>(size);
      same = same && expected.substr(at, n) == std::string_view(data, n);
      at += n;
      return size;
    }
    int_type overflow(int_type c) override {
      if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
      const char byte = traits_type::to_char_type(c);
      return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }
    std::string_view expected;
    size_t at = 0;
    bool same = true;
  };
  Buffer buffer_;
};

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
  NameWalk walk(file, NameWalk::Test::kEditable);
  walk.walkSchool();
  if (file.failed()) {
    err << "Cannot open vemo2.txt!!\n";
    return;
  }
  if (walk.count() == 0) return;
  sayn(err,
       "Cannot edit vemo2.txt: {n} name is not Big5 text that comes back the same from UTF-8\n",
       "Cannot edit vemo2.txt: {n} names are not Big5 text that comes back the same from UTF-8\n",
       walk.count());
  err << walk.report();
}

// Asks the person at the terminal what to do with a text that could not be read: true to edit
// it again, false to leave without saving.
bool askToEditAgain(std::istream& in, std::ostream& err) {
  for (;;) {
    say(err, "Edit the text again (e), or leave without saving (q)? [e] ");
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

// True when the person at the terminal, asked, wants an edited list without any college saved
// over a list that has some.
bool askToSaveNoCollege(const School& loaded, std::istream& in, std::ostream& err) {
  say(err,
      "The edited text holds no college; vemo2.txt holds {1}. Save it with no college (y), or "
      "leave without saving (n)? [n] ",
      loaded.colleges.size());
  err.flush();
  std::string answer;
  if (!std::getline(in, answer)) err << '\n';
  return answer == "y" || answer == "Y";
}

// The number of courses of `school` whose teacher is not listed.
size_t unlistedOf(const School& school) {
  size_t count = 0;
  for (const auto& college : school.colleges) {
    college->forEachCourse([&](Course& course) { count += course.teacher() == nullptr; });
  }
  return count;
}

// What the person at the terminal wants of an edit that leaves courses without a listed
// teacher.
enum class Links { kSave, kEditAgain, kLeave };

// Asks the person at the terminal, shown the courses of `edited` whose teacher the edit left
// unlisted, where all were listed in `loaded` (a teacher renamed on the 教師 line and not on
// the courses' lines), whether to save so; kSave when there is nothing to ask.
Links askAboutLinks(const School& loaded, const School& edited, std::istream& in,
                    std::ostream& err) {
  if (unlistedOf(loaded) != 0 || unlistedOf(edited) == 0) return Links::kSave;
  say(err, "In the edited text, ");
  printUnlisted(edited, err);
  for (;;) {
    say(err, "Save it so (s), or edit the text again (e)? [e] ");
    err.flush();
    std::string answer;
    if (!std::getline(in, answer)) {
      err << '\n';
      return Links::kLeave;  // nothing is saved that was not confirmed
    }
    if (answer.empty() || answer == "e" || answer == "E") return Links::kEditAgain;
    if (answer == "s" || answer == "S") return Links::kSave;
  }
}

// What the save of `edited` in place of `loaded` says once it is done, made before it: once the
// file holds the edit, saying so needs no memory, and a lack of it cannot make the save look
// failed.
std::string savedReport(const School& loaded, const School& edited, const ListChanges& changes) {
  StringOutput told;
  say(told, "vemo2.txt saved: {1} (it held {2}); {3}; ", ListSize::of(edited).words(),
      ListSize::of(loaded).words(), changes.words());
  printUnlisted(edited, told);
  return told.text();
}

// Saves the list that `dataFile` holds (emptied once read) in place of `loaded`'s, and tells
// how it went. A list that loses every college is saved only on the person's yes at a
// terminal: an editor that mangled the text's line ends reads as a school alone.
Edited save(const School& loaded, std::string& dataFile, EditFile& file, bool typed,
            std::istream& in, std::ostream& out, std::ostream& err) {
  std::string failure;
  std::unique_ptr<School> edited;
  {
    MemoryInput bytes(dataFile);
    edited = School::read(bytes, failure);
  }
  std::string().swap(dataFile);  // read into the list: room for the save
  if (edited == nullptr) {
    say(err, "Cannot save vemo2.txt: {1}\n", failure);
  } else if (edited->colleges.empty() && !loaded.colleges.empty() &&
             !(typed && askToSaveNoCollege(loaded, in, err))) {
    say(err, "The edited text holds no college, and vemo2.txt holds {1}: nothing was saved.\n",
        loaded.colleges.size());
  } else if (const Links links = typed ? askAboutLinks(loaded, *edited, in, err) : Links::kSave;
             links != Links::kSave) {
    if (links == Links::kEditAgain) return Edited::kAgain;
  } else {
    const ListChanges changes = ListChanges::between(loaded, *edited);
    const std::string told = savedReport(loaded, *edited, changes);
    switch (list_save::saveEdit(*edited, loaded, changes, err)) {
      case list_save::Edit::kSaved:
        out.write(told.data(), static_cast<std::streamsize>(told.size()));
        return Edited::kSaved;
      case list_save::Edit::kChanged:
        if (typed) return Edited::kOvertaken;
        file.keep();
        say(err,
            "vemo2.txt changed while it was being edited (another copy saved it, or it was "
            "edited or removed): nothing was saved. The edited text is kept in {1}; run courses "
            "--edit again and carry the changes over from it.\n",
            ShownPath{file.path()});
        return Edited::kNotSaved;
      case list_save::Edit::kFailed:
        break;
    }
  }
  file.keep();
  say(err, "vemo2.txt was not saved; the edited text is kept in {1}\n", ShownPath{file.path()});
  return Edited::kNotSaved;
}

// Says that the edited text in `file` cannot be read, and keeps it.
Edited reportUnreadable(EditFile& file, std::ostream& err) {
  file.keep();
  say(err, "Cannot read the edited text {1}; vemo2.txt was not saved\n", ShownPath{file.path()});
  return Edited::kNotSaved;
}

// Hands the text of `file`, with `reports` on top, back to the person at the terminal, if
// they want to edit it again. False when they do not, or it could not be written.
bool handBack(EditFile& file, const std::vector<TextForm::Report>& reports, std::istream& in,
              std::ostream& err) {
  if (!askToEditAgain(in, err)) return false;
  std::string text;
  if (file.read(text) && file.rewrite()) {
    file.stream() << TextForm::withReports(text, reports, EditFile::kName, kLineEnd);
    if (file.finishWriting()) return true;
  }
  say(err, "Cannot write {1}\n", ShownPath{file.path()});
  return false;
}

// Reads the text that the editor left in `file`, as TextForm::read() does, and closes it;
// false when it cannot be read to its end.
bool readText(const EditFile& file, std::string& dataFile, std::vector<TextForm::Report>& reports,
              TextForm::Outcome& outcome) {
  size_t size = 0;
  const std::unique_ptr<FileInput> text = file.open(size);
  if (text == nullptr) return false;
  outcome = TextForm::read(*text, size, dataFile, reports);
  if (outcome != TextForm::Outcome::kUnread) return true;
  if (!text->failed()) throw std::bad_alloc();  // the stream went bad for want of memory
  return false;
}

// Reads what the editor left in `file`, and saves it if it reads.
Edited takeEdit(const School& loaded, EditFile& file, bool typed, std::istream& in,
                std::ostream& out, std::ostream& err) {
  std::string dataFile;
  std::vector<TextForm::Report> reports;
  TextForm::Outcome outcome = TextForm::Outcome::kEmpty;
  if (!readText(file, dataFile, reports, outcome)) return reportUnreadable(file, err);
  switch (outcome) {
    case TextForm::Outcome::kEmpty:
      return Edited::kNothingChanged;
    case TextForm::Outcome::kRead: {
      SameBytes unchanged(dataFile);
      loaded.write(unchanged);
      if (unchanged.same()) return Edited::kNothingChanged;
      return save(loaded, dataFile, file, typed, in, out, err);
    }
    case TextForm::Outcome::kRefused:
      break;
    case TextForm::Outcome::kUnread:  // as readText() said
      return reportUnreadable(file, err);
  }
  // At most kReportsShown lines, each naming the text by its full path, which an editor can
  // open at the line.
  size_t others = 0;
  for (const TextForm::Report& report : TextForm::shownReports(reports, others)) {
    say(err, "{1}: line {2}: {3}\n", ShownPath{file.path()}, report.line, report.said());
  }
  if (others > 0) err << ShownPath{file.path()} << ": " << TextForm::othersLine(others) << '\n';
  if (typed && handBack(file, reports, in, err)) return Edited::kAgain;
  if (typed) {
    say(err, "vemo2.txt: nothing was saved\n");
  } else {
    file.keep();
    say(err, "vemo2.txt was not saved; the edited text is kept in {1}\n", ShownPath{file.path()});
  }
  return Edited::kNotSaved;
}

// What came of the text that the editor left in `file`; `first`: the text handed out the
// first time, which changes nothing while it is untouched. One handed back with its reports is
// read again in any case.
Edited lookAtEdit(const School& loaded, bool first, EditFile& file, bool typed, std::istream& in,
                  std::ostream& out, std::ostream& err) {
  if (first && file.unchanged()) return Edited::kNothingChanged;
  return takeEdit(loaded, file, typed, in, out, err);
}

// Keeps the text of `file`, which was not carried over, and says where.
void keepOvertaken(EditFile& file, std::ostream& err) {
  file.keep();
  say(err,
      "vemo2.txt: nothing was saved. The edited text is kept in {1}; run courses --edit again "
      "and carry the changes over from it.\n",
      ShownPath{file.path()});
}

// Asks the person at the terminal whether to carry the edit in `file`, made on `loaded`, over
// onto the list as it is now, three ways, as version control merges. True when it was: `file`
// then holds the merged text, and `loaded` the list it was merged onto. Otherwise the text is
// kept and named.
bool carryOver(std::unique_ptr<School>& loaded, EditFile& file, std::istream& in,
               std::ostream& err) {
  say(err,
      "vemo2.txt changed while it was being edited (another copy saved it, or it was edited or "
      "removed).\nCarry the edit over onto the list as it is now (c), or leave without saving "
      "(q)? [c] ");
  err.flush();
  std::string answer;
  for (;;) {
    if (!std::getline(in, answer)) {
      err << '\n';
      answer = "q";
    }
    if (answer.empty() || answer == "c" || answer == "C" || answer == "q" || answer == "Q") break;
    say(err, "Carry the edit over (c), or leave without saving (q)? [c] ");
    err.flush();
  }
  std::string edited;
  std::unique_ptr<School> now;
  StringOutput base, theirs;
  if (answer == "q" || answer == "Q" || !file.read(edited) ||
      (now = loadSchoolForOption(err)) == nullptr || !TextForm::write(*loaded, kLineEnd, base) ||
      !TextForm::write(*now, kLineEnd, theirs)) {
    (void)base.text();  // a lack of memory is not a refusal
    (void)theirs.text();
    keepOvertaken(file, err);
    return false;
  }
  bool conflict = false;
  const std::string merged = text_merge::merge(base.text(), edited, theirs.text(), "your edit",
                                               "vemo2.txt now", kLineEnd, conflict);
  if (!file.rewrite() || !(file.stream() << merged) || !file.finishWriting()) {
    say(err, "Cannot write {1}\n", ShownPath{file.path()});
    keepOvertaken(file, err);
    return false;
  }
  loaded = std::move(now);
  if (conflict) {
    say(err,
        "Carried over. Where both changed the same lines, the text holds both, between <<<<<<< "
        "and >>>>>>>: keep what you want and remove the marks.\n");
  } else {
    say(err, "Carried over onto the list as it is now: see that the text is right.\n");
  }
  return true;
}

// Records the text of `file` as kept for `keptEdit`, made on `base`, if it is kept when this
// goes.
// The base is the text of `loaded` as it is when the edit ends (the list that a carried-over
// edit was carried onto): made again only then, since it is the rare case.
struct KeptRecorder {
  const EditFile& file;
  const KeptEdit& keptEdit;
  const std::unique_ptr<School>& loaded;
  bool recordedAhead = false;

  // Records the text as kept before a question is asked about it: a signal there (Ctrl-C)
  // ends the program at once, with the text kept, and the record must stand already. The
  // edit's end forgets it where the text is not kept after all.
  void recordAhead() { recordedAhead = record() || recordedAhead; }
  bool record() const {
    try {
      StringOutput base;
      return TextForm::write(*loaded, kLineEnd, base) && keptEdit.record(file.path(), base.text());
    } catch (const std::bad_alloc&) {
      return false;  // unrecorded, the text is still kept, and the edit has said where
    }
  }
  ~KeptRecorder() {
    if (file.kept()) {
      (void)record();
    } else if (recordedAhead) {
      keptEdit.forget();
    }
  }
};

// An earlier edit's text that is kept: where, the text, and the list's text it was made on.
struct Kept {
  std::filesystem::path path;
  std::string text, base;
};

// The text to hand out for `base`, the list's text, where an earlier edit's text is `kept`:
// the list's text, or, when the person at the terminal goes on from it (`wentOn`), the kept
// text carried over onto the list as it is now. Without a terminal, a kept text is named and
// left.
std::string goOnFromKept(const KeptEdit& keptEdit, const Kept& kept, const std::string& base,
                         bool typed, std::istream& in, std::ostream& err, bool& wentOn) {
  say(err, "An edit of vemo2.txt that was not saved is kept in {1}\n", ShownPath{kept.path});
  if (!typed) {
    say(err, "(courses --edit at a terminal can go on from it)\n");
    return base;
  }
  std::string answer;
  for (;;) {
    say(err, "Go on from it (g), or start anew and remove it (n)? [g] ");
    err.flush();
    if (!std::getline(in, answer)) {
      err << '\n';
      return base;  // asked nothing: it stays
    }
    if (answer.empty() || answer == "g" || answer == "G") break;
    if (answer == "n" || answer == "N") {
      keptEdit.forget();
      return base;
    }
  }
  bool conflict = false;
  std::string merged = text_merge::merge(kept.base, TextForm::withoutReports(kept.text), base,
                                         "your edit", "vemo2.txt now", kLineEnd, conflict);
  wentOn = true;
  if (conflict) {
    say(err,
        "Where both changed the same lines, the text holds both, between <<<<<<< and >>>>>>>: "
        "keep what you want and remove the marks.\n");
  }
  return merged;
}

}  // namespace

int editList(std::istream& in, bool typed, std::ostream& out, std::ostream& err) {
  std::unique_ptr<School> loaded = loadSchoolForOption(err);
  if (loaded == nullptr) return 1;
  const KeptEdit keptEdit(DataFolder(kDataFileName).keyPath());
  Kept kept;
  const bool found = keptEdit.find(kept.path, kept.text, kept.base);
  // Where an earlier edit's text is kept, the list's own text is made here, to carry it over
  // onto; else it is written straight into the file, and never held whole.
  std::string text;
  bool wentOn = false;
  if (found) {
    StringOutput base;
    if (!TextForm::write(*loaded, kLineEnd, base)) {
      reportUneditable(err);
      return 1;
    }
    text = goOnFromKept(keptEdit, kept, base.text(), typed, in, err, wentOn);
  }
  EditFile file;
  // However the edit ends, a text that it keeps is found again by the next.
  KeptRecorder recorder{file, keptEdit, loaded};
  std::string failure;
  if (!file.create(failure)) {
    say(err, "Cannot edit vemo2.txt: {1}\n", failure);
    return 1;
  }
  if (found) {
    file.stream() << text;
  } else if (!TextForm::write(*loaded, kLineEnd, file.stream())) {
    reportUneditable(err);
    return 1;
  }
  if (wentOn) keptEdit.forget();
  if (!file.finishWriting()) {
    say(err, "Cannot edit vemo2.txt: cannot write {1}\n", ShownPath{file.path()});
    return 1;
  }
  file.watchSignals();
  for (bool first = !wentOn;; first = false) {
    out.flush();
    err.flush();
    file.keepOnSignal(true);  // from now on the text may hold the person's changes
    if (!file.edit()) {
      say(err, "vemo2.txt was not saved: the editor ({1}) failed\n", EditFile::editor());
      if (file.editorMissing()) {
        say(err,
            "No editor {1} is installed: set VISUAL or EDITOR to one that is (nano, vi), e.g. "
            "VISUAL=nano courses --edit\n",
            EditFile::editor());
      }
      if (!file.unchanged()) {
        file.keep();  // what was typed before the editor failed is the person's
        say(err, "The edited text is kept in {1}\n", ShownPath{file.path()});
      }
      return 1;
    }
    if (!file.inPlace()) {
      say(err,
          "vemo2.txt was not saved: {1} was moved or replaced while the editor ran, so what it "
          "edited is not the list\n",
          ShownPath{file.path().parent_path()});
      return 1;
    }
    // (Where an earlier edit's text was kept and not gone on from, its record stays its own.)
    if (typed && !(found && !wentOn) && !(first && file.unchanged())) recorder.recordAhead();
    Edited edited = Edited::kNotSaved;
    try {
      edited = lookAtEdit(*loaded, first, file, typed, in, out, err);
      if (edited == Edited::kOvertaken) {
        edited = carryOver(loaded, file, in, err) ? Edited::kAgain : Edited::kNotSaved;
      }
    } catch (const std::bad_alloc&) {
      // The person's edit is never lost: whatever ends it, the text stays, and is named.
      file.keep();
      say(err, "courses: out of memory; vemo2.txt is as it was; the edited text is kept in {1}\n",
          ShownPath{file.path()});
      return 1;
    }
    switch (edited) {
      case Edited::kSaved:
        out.flush();
        return out ? 0 : 1;
      case Edited::kNothingChanged:
        say(err, "vemo2.txt: nothing changed\n");
        return 0;
      case Edited::kNotSaved:
        return 1;
      case Edited::kOvertaken:  // carried over, or not, above
      case Edited::kAgain:
        break;
    }
  }
}
