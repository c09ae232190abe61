/*
 * Edits the text of an association list by splitting it into lines, changing the lines concerned
 * and joining them again. Lines that need no edit go back with their original text, while edited
 * ones are rebuilt from their parsed entries. Removal looks at matching keys in every section,
 * whereas insertion works within one named section and creates it when absent.
 */
#include "Platform/FileSystem/MimeAppsListCleaner.h"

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

struct Line {
    std::string text;
    // Tells a last line without a newline from one with it, so that joining restores the end of
    // the text exactly.
    bool hasBreak = false;
};

std::vector<Line> linesOf(const std::string& list)
{
    std::vector<Line> lines;
    // "a\nb" gives a with a break and b without; "a\n" gives just one line, with no empty line
    // after it.
    for (std::size_t start = 0; start < list.size();) {
        auto end = list.find('\n', start);
        bool hasBreak = end != std::string::npos;
        lines.push_back({list.substr(start, hasBreak ? end - start : std::string::npos), hasBreak});
        start = hasBreak ? end + 1 : list.size();
    }
    return lines;
}

std::string joined(const std::vector<Line>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line.text + (line.hasBreak ? "\n" : "");
    return text;
}

// The section a "[name]" line opens, or none.
std::optional<std::string> sectionOf(const std::string& line)
{
    auto text = trimmed(line);
    if (text.size() < 2 || text.front() != '[' || text.back() != ']')
        return std::nullopt;
    return text.substr(1, text.size() - 2);
}

// The key of a "key=value" line (none for comments, sections and other lines).
std::optional<std::string> keyOf(const std::string& line, std::size_t& equals)
{
    // Also handed to the caller, who cuts the value out after this position.
    equals = line.find('=');
    if (equals == std::string::npos)
        return std::nullopt;
    auto key = trimmed(line.substr(0, equals));
    if (key.empty() || key[0] == '#' || key[0] == '[')
        return std::nullopt;
    return key;
}

std::vector<std::string> entriesOf(const std::string& value)
{
    std::vector<std::string> entries;
    std::istringstream stream(value);
    // Blank pieces are dropped, so "a.desktop;;b.desktop;" gives two entries and the final
    // semicolon adds none.
    for (std::string entry; std::getline(stream, entry, ';');)
        if (!trimmed(entry).empty())
            entries.push_back(trimmed(entry));
    return entries;
}

}  // namespace

std::string MimeAppsListCleaner::withoutEntry(const std::string& list, const std::string& entryName,
                                              const std::set<std::string>& types)
{
    auto lines = linesOf(list);
    std::vector<Line> result;
    for (auto& line : lines) {
        std::size_t equals = 0;
        auto key = keyOf(line.text, equals);
        // An empty set of types means no restriction. Lines without a key, such as comments and
        // section headers, pass through here too.
        if (!key || (!types.empty() && !types.contains(*key))) {
            result.push_back(line);
            continue;
        }
        // "type=a.desktop;b.desktop;": keep every entry but ours, in order.
        std::vector<std::string> kept;
        bool named = false;
        for (auto& entry : entriesOf(line.text.substr(equals + 1))) {
            if (entry == entryName)
                named = true;
            else
                kept.push_back(entry);
        }
        // Kept as it was rather than rebuilt, which could change its spacing or semicolons.
        if (!named) {
            result.push_back(line);
            continue;
        }
        // The entry was the only one, so the whole line goes, its break included.
        if (kept.empty())
            continue;
        // Keeps the key and equals sign with their original spacing:
        // "text/html=a.desktop;b.desktop;" without a.desktop becomes "text/html=b.desktop;".
        std::string rebuilt = line.text.substr(0, equals + 1);
        for (const auto& entry : kept)
            rebuilt += entry + ";";
        result.push_back({rebuilt, line.hasBreak});
    }
    return joined(result);
}

std::string MimeAppsListCleaner::withEntryFirst(const std::string& list, const std::string& section, const std::string& type,
                                                const std::string& entryName)
{
    auto lines = linesOf(list);
    // Skipping the entry among the earlier ones prevents a duplicate: putting b.desktop first in
    // "a.desktop;b.desktop;" gives "b.desktop;a.desktop;".
    auto lineFor = [&](const std::vector<std::string>& before) {
        std::string text = type + "=" + entryName + ";";
        for (const auto& entry : before)
            if (entry != entryName)
                text += entry + ";";
        return Line{text, true};
    };
    std::optional<std::size_t> sectionStart;
    std::size_t sectionEnd = lines.size();
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (auto name = sectionOf(lines[index].text)) {
            // The first header after the wanted section ends the search, so a later section of the
            // same name is not looked at.
            if (sectionStart) {
                sectionEnd = index;
                break;
            }
            if (*name == section)
                sectionStart = index;
            continue;
        }
        std::size_t equals = 0;
        if (sectionStart && keyOf(lines[index].text, equals) == type) {
            // Takes only the text from lineFor, whose break is always set; the line's own flag
            // keeps a missing final newline missing.
            lines[index] = {lineFor(entriesOf(lines[index].text.substr(equals + 1))).text, lines[index].hasBreak};
            return joined(lines);
        }
    }
    // Something will be added below; without this break it would run on from an unterminated last
    // line.
    if (!lines.empty())
        lines.back().hasBreak = true;
    if (!sectionStart) {
        lines.push_back({"[" + section + "]", true});
        lines.push_back(lineFor({}));
        return joined(lines);
    }
    // After the section's last line that is not blank.
    std::size_t at = sectionEnd;
    // With the header at 0, an entry at 1, a blank at 2 and the next header at 3, at goes from 3
    // to 2, so the new line lands above the blank. The lower bound keeps it below the header.
    while (at > *sectionStart + 1 && trimmed(lines[at - 1].text).empty())
        --at;
    if (at > 0)
        lines[at - 1].hasBreak = true;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), lineFor({}));
    return joined(lines);
}
