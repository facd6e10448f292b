/*
 * Decides from the locale variables whether Traditional Chinese is wanted, and puts values into
 * message patterns. The tr() and trn() that take values first let the one-argument tr() or
 * trPlural() pick the pattern, then pass it to fill(), so the values themselves are never looked
 * up. fill() builds a string while writeFilled() streams the pieces, and both leave a placeholder
 * they don't know as it stands.
 */
#include "base/messages.h"

#include <cstring>
#include <string_view>

namespace messages {

namespace {

// A language's name without its codeset and modifier: "zh_TW" of "zh_TW.UTF-8@radical".
std::string_view bare(std::string_view name) {
  // npos is the largest size_t, so a name lacking one mark is cut at the other, and one lacking
  // both is kept whole.
  return name.substr(0, std::min(name.find('.'), name.find('@')));
}

bool isTraditionalChinese(std::string_view name) {
  const std::string_view language = bare(name);
  for (const char* chinese : {"zh_TW", "zh_HK", "zh_MO", "zh-TW", "zh-HK", "zh-MO"}) {
    if (language == chinese) return true;
  }
  return language.substr(0, 7) == "zh_Hant" || language.substr(0, 7) == "zh-Hant";
}

// English is the messages' own language: a list that names it first asks for no catalog.
bool isEnglish(std::string_view name) {
  const std::string_view language = bare(name);
  return language == "C" || language == "POSIX" || language == "en" ||
         language.substr(0, 3) == "en_" || language.substr(0, 3) == "en-";
}

}  // namespace

bool asksForChinese(const std::function<const char*(const char*)>& variable) {
  const char* locale = nullptr;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = variable(name);
    // A variable set to nothing counts as unset, so the search goes on to the next.
    if (value != nullptr && value[0] != '\0') {
      locale = value;
      break;
    }
  }
  // As gettext does, the C locale speaks the program's own words, whatever LANGUAGE says.
  if (locale == nullptr || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0) {
    return false;
  }
  const char* list = variable("LANGUAGE");
  std::string_view languages = list != nullptr ? list : "";
  while (!languages.empty()) {
    const std::string_view language = languages.substr(0, languages.find(':'));
    if (isTraditionalChinese(language)) return true;
    if (isEnglish(language)) return false;
    // The extra 1 steps over the colon: "fr:zh_TW" loses 3 characters and leaves "zh_TW". The last
    // language has no colon after it, so min keeps the step within the list.
    languages.remove_prefix(std::min(languages.size(), language.size() + 1));
  }
  // Reached when the list settles nothing, so LANGUAGE=fr with a zh_TW locale still gives Chinese.
  return isTraditionalChinese(locale);
}

std::string fill(const std::string& pattern, std::initializer_list<std::string> values,
                 long long n) {
  std::string filled;
  filled.reserve(pattern.size() + 16 * values.size());
  for (size_t at = 0; at < pattern.size(); ++at) {
    const size_t close = pattern[at] == '{' ? pattern.find('}', at) : std::string::npos;
    if (close != std::string::npos) {
      const std::string key = pattern.substr(at + 1, close - at - 1);
      if (key == "n") {
        filled += std::to_string(n);
        at = close;
        continue;
      }
      // {3} with two values gives index 2, which is not below 2, so it falls through and its brace
      // is copied like any other character.
      if (key.size() == 1 && key[0] >= '1' && key[0] <= '9' &&
          static_cast<size_t>(key[0] - '1') < values.size()) {
        filled += values.begin()[key[0] - '1'];
        at = close;
        continue;
      }
    }
    filled += pattern[at];
  }
  return filled;
}

void writeFilled(std::ostream& out, const char* pattern,
                 const std::function<void(std::ostream&)>* writers, size_t count, long long n) {
  const std::string_view text(pattern);
  size_t written = 0;
  for (size_t at = text.find('{'); at != std::string_view::npos; at = text.find('{', at + 1)) {
    const size_t close = text.find('}', at);
    if (close == std::string_view::npos) break;
    const std::string_view key = text.substr(at + 1, close - at - 1);
    const bool number = key == "n";
    const bool value = key.size() == 1 && key[0] >= '1' && key[0] <= '9' &&
                       static_cast<size_t>(key[0] - '1') < count;
    // `written` stays put, so an unknown placeholder goes out with the text before the next known
    // one, or with the tail.
    if (!number && !value) continue;
    out.write(pattern + written, static_cast<std::streamsize>(at - written));
    if (number) {
      out << n;
    } else {
      writers[key[0] - '1'](out);
    }
    written = close + 1;
    at = close;
  }
  out.write(pattern + written, static_cast<std::streamsize>(text.size() - written));
}

std::string tr(const char* english, std::initializer_list<std::string> values) {
  return fill(tr(english), values);
}

std::string trn(const char* one, const char* other, long long n,
                std::initializer_list<std::string> values) {
  return fill(trPlural(one, other, n), values, n);
}

}  // namespace messages
