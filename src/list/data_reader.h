// DataReader hands out the fields of the data file one line at a time. It reads the file's
// stream through one buffer of its own, so a large file is never held whole in memory. It
// borrows the stream.
//
// It also takes the fingerprint of every byte of the fields it hands out, so that the list can
// later be told apart from a changed version; what follows the list is never the list.
//
// A read that finds no field of the kind asked for marks the reader failed and remembers where;
// every later read then returns an empty text or 0 at once, so a record constructor can read
// its lines in order and the caller asks ok() once at the end.
#ifndef COURSES_LIST_DATA_READER_H_
#define COURSES_LIST_DATA_READER_H_

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "base/fingerprint.h"

// A list's own bytes, as a reader took them: from the file's first byte to the end of the
// last line of a field.
struct ListBytes {
  Fingerprint fingerprint;
  uint64_t size = 0;
  bool endsLine = true;  // its last line has a line end: a byte that follows starts a new one
  long lastLine = 0;     // the number of its last line
};

class DataReader {
 public:
  explicit DataReader(std::istream& in);
  DataReader(const DataReader&) = delete;
  DataReader& operator=(const DataReader&) = delete;

  // The next line, without its line end (LF, and any CRs right before it). A last line without a
  // line end is a whole line. `what` names the field for the failure report ("a course code").
  // The view is into the reader's buffer: it holds until the next read.
  std::string_view readText(const char* what);

  // The number that stands next, after white space and blank lines; the rest of its line is
  // skipped. `what` names the field for the failure report ("the number of courses").
  int32_t readNumber(const char* what);

  // Reads on to the end of the stream, past whatever follows the fields.
  void skipToEnd();

  // The bytes of the fields read so far, to the end of the last one's line; after
  // skipToEnd(), the whole stream.
  ListBytes bytesSoFar();

  // The line on which the last text that readText() handed out stands.
  long textLine() const { return textLine_; }
  // What followed the last number that readNumber() read, on its line, without the blanks at
  // its ends (a remark, which the next save drops; empty for none), and that line.
  const std::string& afterNumber() const { return afterNumber_; }
  long numberLine() const { return numberLine_; }

  // True while every read so far found what it asked for.
  bool ok() const { return failure_.empty(); }

  // Where and why the first read failed, for example
  // "line 12: expected the number of courses". Empty while ok().
  const std::string& failure() const { return failure_; }

 private:
  class NumberSource;

  // Makes at least one more unread byte available; false at the end of the stream.
  bool refill();
  // The offset of the next line end from pos_, reading on as needed; npos when the stream
  // ends first (all of it is then in the buffer); npos - 1, with the reader failed, when the
  // line is longer than any field can be.
  size_t findLineEnd();
  // Reads a number that stands at once, in digits alone on their line, as most do; false,
  // having read nothing, for any other.
  bool readPlainNumber(int32_t& value);
  // Keeps what stands after the number just read, to its line's end, in afterNumber_.
  void keepAfterNumber();
  void skipRestOfLine();
  // Marks the reader failed. `atEnd`: no bytes were left where the field should stand.
  void fail(const char* what, bool atEnd);

  std::istream& in_;
  std::vector<char> buffer_;
  size_t pos_ = 0;  // the next unread byte in buffer_
  size_t end_ = 0;  // one past the last byte read into buffer_
  bool atEnd_ = false;
  bool lastByteWasNewline_ = true;  // of all bytes read so far; true for none
  long line_ = 1;                   // the line that pos_ stands in
  long textLine_ = 0;
  std::string afterNumber_;
  long numberLine_ = 0;
  std::string failure_;
  Fingerprint fingerprint_;  // of the bytes before buffer_[fingerprinted_]
  size_t fingerprinted_ = 0;
  uint64_t dropped_ = 0;         // the bytes read before buffer_[0]
  bool droppedEndsLine_ = true;  // the last of them is a line end (true for none)
};

#endif  // COURSES_LIST_DATA_READER_H_
