// The program's own words in the person's language: Traditional Chinese where the environment
// asks for it, English elsewhere. A message is written in the code in English and looked up in
// the message catalog (po/, made and compiled by gettext's tools); what comes back is Big5
// (code page 950 on Windows), like every other text of the program. The words of the menu's
// dialogue are the dialogue's own and never pass through here.
//
// The language is chosen once, at the start, by chooseLanguage(); until then, and where the
// catalog is not found, every message is its English self.
#ifndef COURSES_BASE_MESSAGES_H_
#define COURSES_BASE_MESSAGES_H_

#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>

namespace messages {

// True when the environment asks for Traditional Chinese, as gettext reads it: LANGUAGE's list
// (where the locale is not C), then LC_ALL, LC_MESSAGES and LANG; zh_TW, zh_HK, zh_MO and
// zh_Hant, with any codeset or modifier. `variable` gives a variable's value, or null.
bool asksForChinese(const std::function<const char*(const char*)>& variable);

// Chooses the language from the environment (on Windows also the user's language and the
// console's code page) and finds the catalog. True when the messages are Chinese from now on.
bool chooseLanguage();
// True once chooseLanguage() has chosen Chinese and found its catalog.
bool chinese();

// The message `english` in the chosen language.
const char* tr(const char* english);
// The message for a count `n`, untouched: `one` or `other` in English.
const char* trPlural(const char* one, const char* other, long long n);
// The same, with {1}, {2}, ... replaced by `values` in turn (a translation may put them in
// another order).
std::string tr(const char* english, std::initializer_list<std::string> values);
// The message for a count `n`: `one` for 1 and `other` for any other in English, with {n} the
// number and {1}, {2}, ... the values.
std::string trn(const char* one, const char* other, long long n,
                std::initializer_list<std::string> values = {});

// Marks `english` as a message, looked up later by tr(): for words handed down to where they
// are said only in the rare case (a field's name, said when the file is malformed).
constexpr const char* noop(const char* english) { return english; }

// `pattern` with {1}, {2}, ... replaced by `values` and {n} by `n`.
std::string fill(const std::string& pattern, std::initializer_list<std::string> values,
                 long long n = 0);

// Writes `pattern` to `out` with {n} as `n` and each {k} as the k-th of `writers` writes it.
void writeFilled(std::ostream& out, const char* pattern,
                 const std::function<void(std::ostream&)>* writers, size_t count, long long n);

// Writes the message `english` to `out` in the chosen language, each {k} written as the k-th
// of `values` is streamed (so that a path shows as paths do at a terminal).
template <typename... Values>
void say(std::ostream& out, const char* english, const Values&... values) {
  const std::function<void(std::ostream&)> writers[] = {
      [&out](std::ostream&) { (void)out; },  // none is {0}
      [&values](std::ostream& to) { to << values; }...};
  writeFilled(out, tr(english), writers + 1, sizeof...(Values), 0);
}
// The same for a count `n`: `one` for 1, `other` for any other in English.
template <typename... Values>
void sayn(std::ostream& out, const char* one, const char* other, long long n,
          const Values&... values) {
  const std::function<void(std::ostream&)> writers[] = {
      [&out](std::ostream&) { (void)out; }, [&values](std::ostream& to) { to << values; }...};
  writeFilled(out, trPlural(one, other, n), writers + 1, sizeof...(Values), n);
}

}  // namespace messages

#endif  // COURSES_BASE_MESSAGES_H_
