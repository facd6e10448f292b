// Any bytes as the data file. Either they load, and then saving, loading the saved bytes and
// saving again gives the same bytes as the first save; or they do not, and the report names
// the right line, checked against the bytes themselves: for "found the end of the file" the
// line after the last one, otherwise a line whose text holds no number that the reader could
// have taken. Never a crash, a hang or an allocation driven by a count.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "list/data_reader.h"
#include "list/school.h"

namespace {

// The saved form of `bytes`, or false when they do not load.
bool loadAndSave(const std::string& bytes, std::string& saved, std::string& failure) {
  std::istringstream in(bytes);
  DataReader reader(in);
  auto school = std::make_unique<School>(reader);
  failure = reader.failure();
  if (!reader.ok()) return false;
  std::ostringstream out;
  school->write(out);
  saved = out.str();
  return true;
}

// The lines of `bytes`: the line ends, and one more for bytes after the last line end.
std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// True when `line` begins, after blanks, with a number that fits a signed 32-bit integer.
bool beginsWithANumber(const std::string& line) {
  size_t i = line.find_first_not_of(" \t\v\f\r");
  if (i == std::string::npos) return false;
  const bool negative = line[i] == '-';
  if (line[i] == '+' || line[i] == '-') ++i;
  const size_t first = i;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
  if (i == first) return false;
  std::string digits = line.substr(first, i - first);
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  const std::string limit = negative ? "2147483648" : "2147483647";
  return digits.size() < limit.size() || (digits.size() == limit.size() && digits <= limit);
}

// True when `failure` names the line that the bytes say it must.
bool reportsTheRightLine(const std::string& bytes, const std::string& failure) {
  long line = 0;
  int used = 0;
  if (std::sscanf(failure.c_str(), "line %ld: expected %n", &line, &used) != 1 || used == 0) {
    return false;
  }
  const std::vector<std::string> lines = linesOf(bytes);
  const std::string end = ", found the end of the file";
  const bool atEnd = failure.size() > end.size() &&
                     failure.compare(failure.size() - end.size(), end.size(), end) == 0;
  if (atEnd) {
    // The file really ends there: the same file with a line end after its last line fails the
    // same way. Text on an unfinished last line would be reported on its own line then.
    if (line != static_cast<long>(lines.size()) + 1) return false;
    if (bytes.empty() || bytes.back() == '\n') return true;
    std::string ended, failureWhenEnded;
    return !loadAndSave(bytes + "\n", ended, failureWhenEnded) && failureWhenEnded == failure;
  }
  // Only a number can fail before the end: its line holds text, and no number the reader takes.
  if (line < 1 || line > static_cast<long>(lines.size())) return false;
  const std::string& text = lines[static_cast<size_t>(line - 1)];
  return text.find_first_not_of(" \t\v\f\r") != std::string::npos && !beginsWithANumber(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string first, failure;
  if (!loadAndSave(bytes, first, failure)) {
    if (!reportsTheRightLine(bytes, failure)) std::abort();
    return 0;
  }
  std::string second;
  if (!loadAndSave(first, second, failure) || second != first) std::abort();
  return 0;
}
