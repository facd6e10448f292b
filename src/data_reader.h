// DataReader hands out the fields of the data file, one line at a time, from the file's bytes
// held in memory. It owns those bytes.
//
// A read that finds no field of the kind asked for marks the reader failed and remembers where;
// every later read then returns an empty text or 0 at once, so a record constructor can read
// its lines in order and the caller asks ok() once at the end.
#ifndef COURSES_DATA_READER_H_
#define COURSES_DATA_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>

class DataReader {
 public:
  explicit DataReader(std::string bytes);
  DataReader(const DataReader&) = delete;
  DataReader& operator=(const DataReader&) = delete;

  // Reads the whole file at `path` into `bytes`. False when it cannot be opened or read.
  static bool readFile(const std::string& path, std::string& bytes);

  // The next line, without its line end (LF, or CR LF). A last line without a line end is a
  // whole line. `what` names the field for the failure report ("a course code").
  std::string readText(const char* what);

  // The number that stands next, after white space and blank lines; the rest of its line is
  // skipped. `what` names the field for the failure report ("the number of courses").
  int32_t readNumber(const char* what);

  // True while every read so far found what it asked for.
  bool ok() const { return failure_.empty(); }

  // Where and why the first read failed, for example
  // "line 12: expected the number of courses". Empty while ok().
  const std::string& failure() const { return failure_; }

 private:
  class NumberSource;

  void fail(const char* what);
  void skipRestOfLine();

  std::string bytes_;
  size_t pos_ = 0;
  long line_ = 1;  // the line that pos_ stands in
  std::string failure_;
};

#endif  // COURSES_DATA_READER_H_
