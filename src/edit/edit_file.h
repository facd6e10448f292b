// EditFile is the text of the list while a person edits it: "list.txt" in a new folder among
// the user's temporary files that this run made for itself, closed to every other user, so
// that nobody else can have made, linked or swapped the file or read the list there. The
// person's editor runs on it by its path; the program reads and writes it only through that
// folder.
//
// It owns the folder and the file: both are removed when it goes, unless keep() was called.
// The platform's side stands in edit_file_posix.cpp and edit_file_windows.cpp.
#ifndef COURSES_EDIT_EDIT_FILE_H_
#define COURSES_EDIT_EDIT_FILE_H_

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

class FileInput;

class EditFile {
 public:
  EditFile();
  EditFile(const EditFile&) = delete;
  EditFile& operator=(const EditFile&) = delete;
  ~EditFile();

  // Makes the folder and the file, open for stream() to fill. False, with why in `failure`,
  // when either could not be made.
  bool create(std::string& failure);
  // Takes on the text at `text`, which an earlier edit kept, where its folder is this user's
  // and closed to others: true, and the text is this one's to read and, unless keep() is
  // called, to remove with its folder when this goes. False, leaving all as it is, otherwise.
  bool adopt(const std::filesystem::path& text);
  // Opens a new file in place of the one there, for stream() to fill. False when it failed.
  bool rewrite();
  // Where the text goes, through a buffer, until finishWriting().
  std::ostream& stream() { return stream_; }
  // True when every byte written reached the file and it was closed well.
  bool finishWriting();

  // True when the file holds exactly the bytes last written to it.
  bool unchanged() const;
  // The file's bytes as the editor left them; false when it cannot be read, or is not a
  // regular file of this user's with one link.
  bool read(std::string& text) const;
  // The same file opened to be read as a stream, with its size in `size`; null when read()
  // would fail to open it.
  std::unique_ptr<FileInput> open(size_t& size) const;

  // Runs the person's editor on the file and waits for it: $VISUAL, else $EDITOR, each a
  // command line for the shell, else the system's own choice of editor. True when the editor
  // ended well.
  bool edit() const;
  // True while the folder's path still names the folder that this made: nobody has moved it
  // away and put another in its place, whose file the editor would have edited.
  bool inPlace() const;
  // The command line that edit() runs, for messages.
  static std::string editor();
  // True when the last edit() failed because the editor's command was not found (the shell's
  // exit status 127): the person's setting names no editor that is installed.
  bool editorMissing() const { return editorMissing_; }

  // From now until this goes, a signal that ends the program (the terminal closing, Ctrl-C, a
  // kill) ends it in order: the folder is removed, or, once keepOnSignal(true) was called (the
  // person may have changed the text), kept and named on standard error.
  void watchSignals();
  void keepOnSignal(bool keep);

  // The file stays where it is when this goes, for the person to carry over.
  void keep() { kept_ = true; }
  bool kept() const { return kept_; }
  const std::filesystem::path& path() const { return path_; }
  static const char kName[];

 private:
  class Buffer;

  // Removes the folder and all in it, unless kept, and lets go of it.
  void release();
  // The file opened anew for writing; -1 when it cannot be.
  int openNew();
  // Opens the file to read it, as it is now, with its size in `size` if wanted; -1 when it
  // cannot be.
  int openToRead(size_t* size) const;

  std::filesystem::path folderPath_;
  std::filesystem::path path_;
  mutable bool editorMissing_ = false;  // of the last edit()
  int folder_ = -1;  // the folder's descriptor, where the system has one
  bool kept_ = false;
  bool watching_ = false;  // signals end the program in order
  std::unique_ptr<Buffer> buffer_;
  std::ostream stream_;
};

#endif  // COURSES_EDIT_EDIT_FILE_H_
