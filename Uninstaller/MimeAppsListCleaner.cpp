/*
 * Removes one desktop entry from the text of a mimeapps.list in a single pass over its lines. A
 * line is either copied as it stands, rebuilt without the entry, or dropped. Section headers are
 * copied but not tracked, so the entry goes from every section alike.
 */
#include "Uninstaller/MimeAppsListCleaner.h"

#include <sstream>
#include <vector>

namespace {
std::string trimmed(const std::string& text)
{
    auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}
}  // namespace

std::string MimeAppsListCleaner::withoutEntry(const std::string& list, const std::string& entryName)
{
    std::string result;
    std::size_t start = 0;
    while (start < list.size()) {
        auto end = list.find('\n', start);
        bool hasBreak = end != std::string::npos;
        std::string line = list.substr(start, hasBreak ? end - start : std::string::npos);
        start = hasBreak ? end + 1 : list.size();
        // The key is trimmed before its first character is tested, so an indented comment such as
        // "  # a=b" is still copied untouched.
        auto equals = line.find('=');
        std::string key = equals == std::string::npos ? std::string() : trimmed(line.substr(0, equals));
        if (equals == std::string::npos || key.empty() || key[0] == '#' || key[0] == '[') {
            result += line + (hasBreak ? "\n" : "");
            continue;
        }
        // "type=a.desktop;b.desktop;": keep every entry but ours, in order.
        std::vector<std::string> kept;
        bool named = false;
        std::istringstream entries(line.substr(equals + 1));
        for (std::string entry; std::getline(entries, entry, ';');) {
            if (trimmed(entry) == entryName)
                named = true;
            else if (!trimmed(entry).empty())
                kept.push_back(trimmed(entry));
        }
        // Copying the original line keeps its spacing, and keeps a "type=" line that was already
        // empty.
        if (!named) {
            result += line + (hasBreak ? "\n" : "");
            continue;
        }
        // Only our entry was listed, so the line goes together with its break.
        if (kept.empty())
            continue;
        // For the entry "x.desktop", "text/html=a.desktop; x.desktop" becomes
        // "text/html=a.desktop;".
        std::string rebuilt = line.substr(0, equals + 1);
        for (const auto& entry : kept)
            rebuilt += entry + ";";
        result += rebuilt + (hasBreak ? "\n" : "");
    }
    return result;
}
