// Any bytes as a search and a data file: the first line the words of --find, split at blanks,
// the rest the list. A list that loads is found in and exported as a page, and the page's
// markup up to its script is only the page's own tags: no name opens one, and no control
// byte but a line end reaches the page. Never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "list/school.h"
#include "options/find_option.h"
#include "options/html_export.h"
#include "text/word_match.h"

namespace {

// Never returns: abort() ends the process, which is how a broken rule becomes a finding for the
// fuzzer. checkPage relies on that, since after a failed search for the script it would otherwise
// loop with npos as its bound and read past the page.
void fail(const char* what) {
  std::fprintf(stderr, "page: %s\n", what);
  std::abort();
}

// The words of `line`, split at blanks.
std::vector<std::string> wordsOf(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  // The stream skips runs of whitespace, so no word is ever empty: "Ash  P101\r" gives "Ash" and
  // "P101", and a blank line gives no words.
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Takes the text just after a '<' and compares beginnings, case and all. An entry ending in '>'
// allows the tag only bare, one ending in a space only with something following, so "h2" stands in
// both forms. A page that gains a tag, or a first attribute on a bare one, needs an entry here.
bool isOwnTag(std::string_view after) {
  static const char* const kTags[] = {"!DOCTYPE html>",
                                      "html ",
                                      "/html>",
                                      "head>",
                                      "/head>",
                                      "meta ",
                                      "title>",
                                      "/title>",
                                      "style>",
                                      "/style>",
                                      "body>",
                                      "/body>",
                                      "header>",
                                      "/header>",
                                      "h1>",
                                      "/h1>",
                                      "h2 ",
                                      "h2>",
                                      "/h2>",
                                      "h3 ",
                                      "/h3>",
                                      "h4>",
                                      "/h4>",
                                      "div ",
                                      "div>",
                                      "/div>",
                                      "label ",
                                      "/label>",
                                      "input ",
                                      "p ",
                                      "/p>",
                                      "span ",
                                      "/span>",
                                      "time ",
                                      "/time>",
                                      "nav ",
                                      "/nav>",
                                      "ol>",
                                      "/ol>",
                                      "li>",
                                      "/li>",
                                      "a ",
                                      "/a>",
                                      "main>",
                                      "/main>",
                                      "section ",
                                      "/section>",
                                      "ul ",
                                      "/ul>",
                                      "table>",
                                      "/table>",
                                      "caption>",
                                      "/caption>",
                                      "thead>",
                                      "/thead>",
                                      "tr>",
                                      "/tr>",
                                      "th ",
                                      "/th>",
                                      "tbody>",
                                      "/tbody>",
                                      "td>",
                                      "/td>",
                                      "script>"};
  for (const char* tag : kTags) {
    // substr stops at the end of the text, so a '<' close to the end gives a shorter piece that
    // matches nothing.
    if (after.substr(0, std::string_view(tag).size()) == tag) return true;
  }
  return false;
}

void checkPage(const std::string& page) {
  const size_t script = page.find("<script>");
  if (script == std::string::npos) fail("no script");
  for (size_t at = 0; at < script; ++at) {
    // Unsigned, because where char is signed a byte such as 0xE4 would be -28 and pass for a
    // control byte.
    const auto byte = static_cast<unsigned char>(page[at]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) fail("a control byte on the page");
    if (byte == '<' && !isOwnTag(std::string_view(page).substr(at + 1))) fail("a name's tag");
  }
  // A later "<script" is accepted inside the script's own text, but not once a script has been
  // closed. With the first "</script>" at 5000, a last "<script" at 950 passes and one at 6000
  // fails.
  if (page.find("<script", script + 1) != std::string::npos &&
      page.find("</script>") < page.rfind("<script")) {
    fail("a second script");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t lineEnd = bytes.find('\n');
  // Without a line end there is no list part to read. A line end as the last byte still goes on,
  // with an empty list.
  if (lineEnd == std::string::npos) return 0;
  std::istringstream list(bytes.substr(lineEnd + 1));
  std::string failure;
  const std::unique_ptr<School> school = School::read(list, failure);
  // Bytes that do not load are an ordinary outcome here, not a finding.
  if (school == nullptr) return 0;
  const std::vector<std::string> words = wordsOf(bytes.substr(0, lineEnd));
  // A search is made only with at least one word; what it prints is dropped, as only a crash or a
  // hang in it counts.
  if (!words.empty()) {
    std::ostringstream found;
    (void)printFound(*school, WordMatch(words), found);
  }
  std::ostringstream page;
  // Fixed moments, each in a spaced form and a 'T' form, keep the clock out of the page, so an
  // input that fails will fail again when replayed.
  const PageDates dates = {"2026-12-17 21:05", "2026-12-17T21:05", "2026-12-18 08:00",
                           "2026-12-18T08:00"};
  // A refused export is no finding either, and whatever it had already written goes unchecked.
  if (exportPage(*school, dates, page, failure)) checkPage(page.str());
  return 0;
}
