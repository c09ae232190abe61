// The text of one log line. Log files are read line by line, so a record's text (its message and the
// parameters written into it, such as file names from the cloud or from the user) must never hold a
// line break or a terminal control sequence: a name with a newline in it would otherwise start a line
// that looks like a record of its own.
#pragma once

#include <string>
#include <string_view>

// Thread-safe: no state.
// The text with every control character written out: "\n", "\r" and "\t" as those two-character
// escapes, other C0 controls and DEL as "\xNN", the C1 controls and the Unicode line and paragraph
// separators as "\uNNNN". Everything else (invalid UTF-8 bytes included) is kept as it is.
std::string logLineText(std::string_view text);
