// The lines of a text, and the three-way merge of a text as git merge-file merges: a text
// edited from `base` (`mine`), and the text that `base` has become meanwhile (`theirs`). The
// lines that one side changed and the other did not are taken; a change that both sides made
// alike is taken once; where both changed the same lines or lines that touch (a change against
// a removal too), just those lines hold both sides, marked as version control marks them, and
// marks no more than three lines apart are made one.
#ifndef COURSES_EDIT_TEXT_MERGE_H_
#define COURSES_EDIT_TEXT_MERGE_H_

#include <string>
#include <string_view>
#include <vector>

namespace text_merge {

// The marks of the two sides of a conflict, each at the start of its own line.
inline constexpr char kMine[] = "<<<<<<< ";
inline constexpr char kBetween[] = "=======";
inline constexpr char kTheirs[] = ">>>>>>> ";

// The lines of `text`, without their line ends (LF, and a CR before it); the views are into
// `text`.
std::vector<std::string_view> linesOf(std::string_view text);

// The merged text, its lines ended by `lineEnd` (the texts may end theirs in LF or CR LF);
// `conflict` tells whether it holds marks. `mineName` and `theirsName` follow the marks.
std::string merge(std::string_view base, std::string_view mine, std::string_view theirs,
                  const char* mineName, const char* theirsName, const char* lineEnd,
                  bool& conflict);

}  // namespace text_merge

#endif  // COURSES_EDIT_TEXT_MERGE_H_
