// The quoting of a program's path for the Exec line of the desktop entries the application writes (its
// URL-scheme handler, its autostart entry).
#pragma once

#include <optional>
#include <string>

// The path quoted for an Exec line: inside double quotes '"', '`', '$' and '\' take a backslash, and the
// desktop-entry string escaping then doubles every backslash; "%" is written "%%". Nothing for a path with a
// control character (a line break would end the entry's line). Stateless.
std::optional<std::string> quotedExecArgument(const std::string& path);
