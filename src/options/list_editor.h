// The list corrected in the person's own editor (courses --edit), as crontab -e and visudo hand
// over a text: the data file of the current working directory as text, the editor run on it,
// the text checked whole when it comes back, and saved as the menu saves, but only over the
// very file that was loaded.
#ifndef COURSES_OPTIONS_LIST_EDITOR_H_
#define COURSES_OPTIONS_LIST_EDITOR_H_

#include <istream>
#include <ostream>

// Edits the list; the exit status: 0 saved, or nothing changed; 1 nothing saved. `in` answers
// the question that a refused text raises when `typed` (a person types at a terminal); `out`
// gets the summary of a save, `err` every message.
int editList(std::istream& in, bool typed, std::ostream& out, std::ostream& err);

#endif  // COURSES_OPTIONS_LIST_EDITOR_H_
