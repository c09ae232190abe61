/*
 * Builds a map from executable names to display names out of desktop entry files and answers
 * look-ups from it. The constructor runs read, which walks the folders in order, parses each
 * entry, resolves its command to a program and stores the entry under the program's name as
 * written and under the name its links lead to. When several entries claim one name, the folder's
 * rank decides, then the plainness of the command. A look-up touches only the map, neither the
 * disk nor the environment. Files that cannot be read or parsed are left out without an error.
 */
#include "FileSystem/Volume/Applications/DKDesktopEntryNames.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr std::size_t kMaximumEntrySize = 256 * 1024;  // bytes; a larger file is no desktop entry
constexpr int kMaximumDepth = 3;                       // entries may sit in subfolders (vendor folders)

// An unset variable and an empty one look the same to the callers, which then use their defaults.
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The value with the desktop entry's escapes (\s \n \t \r \\) resolved.
std::string unescaped(const std::string& value)
{
    std::string result;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            result += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's': result += ' '; break;
        case 'n': result += '\n'; break;
        case 't': result += '\t'; break;
        case 'r': result += '\r'; break;
        // Covers the escaped backslash and unknown escapes alike: the backslash goes, the
        // character stays.
        default: result += value[i]; break;
        }
    }
    return result;
}

// The arguments of an Exec line, with its quoting ("..." with \" \` \$ \\ inside) resolved.
std::vector<std::string> commandArguments(const std::string& exec)
{
    // The line "/opt/My App/run" %U, with its quotes, gives the two arguments /opt/My App/run and
    // %U. A quote left open runs to the end of the line.
    std::vector<std::string> arguments;
    std::string current;
    bool quoted = false;
    // Set once an argument has begun, so that an empty pair of quotes yields an empty argument
    // while a run of spaces yields none.
    bool any = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (quoted) {
            if (c == '\\' && i + 1 < exec.size())
                current += exec[++i];
            else if (c == '"')
                quoted = false;
            else
                current += c;
        } else if (c == '"') {
            quoted = any = true;
        } else if (c == ' ' || c == '\t') {
            if (any || !current.empty())
                arguments.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any || !current.empty())
        arguments.push_back(current);
    return arguments;
}

// The program a command starts: "env" and its VAR=value settings are skipped.
std::optional<std::string> commandProgram(const std::vector<std::string>& arguments, bool& plain)
{
    std::size_t index = 0;
    if (index < arguments.size() && std::filesystem::path(arguments[index]).filename() == "env")
        ++index;
    // In "env LANG=C /usr/bin/tool %U" this stops at index 2. An absolute path that contains "="
    // is a program, not a setting.
    while (index < arguments.size() && arguments[index].find('=') != std::string::npos && arguments[index].front() != '/')
        ++index;
    if (index >= arguments.size())
        return std::nullopt;
    // Field codes such as %U do not count as options: "soffice %U" is plain, "soffice --writer %U"
    // is not. When no program is found, the caller's value stays as it was.
    plain = std::all_of(arguments.begin() + static_cast<std::ptrdiff_t>(index) + 1, arguments.end(),
                        [](const std::string& argument) { return argument.size() == 2 && argument[0] == '%'; });
    return arguments[index];
}

// Where a program named by a command is: as written when it is a path, else the first match in PATH.
std::optional<std::filesystem::path> located(const std::string& program)
{
    // A path is returned without a look at the disk; a bare name has to pass the access test in
    // one of the folders.
    if (program.find('/') != std::string::npos)
        return std::filesystem::path(program);
    std::stringstream path(environment("PATH").empty() ? "/usr/local/bin:/usr/bin:/bin" : environment("PATH"));
    std::string folder;
    while (std::getline(path, folder, ':')) {
        if (folder.empty())
            continue;
        auto candidate = std::filesystem::path(folder) / program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

struct ParsedEntry {
    std::string name;
    std::string exec;
    std::string tryExec;
    bool application = false;
    bool hidden = false;
};

std::optional<ParsedEntry> parse(const std::filesystem::path& file)
{
    std::error_code code;
    if (std::filesystem::file_size(file, code) > kMaximumEntrySize || code)
        return std::nullopt;
    std::ifstream stream(file);
    if (!stream)
        return std::nullopt;
    ParsedEntry entry;
    bool inMainGroup = false;
    std::string line;
    while (std::getline(stream, line)) {
        // getline leaves the carriage return of a file with CRLF line ends, which would spoil
        // comparisons such as the one with "[Desktop Entry]".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // Other groups, such as "[Desktop Action new-window]", can have a Name and an Exec of
            // their own, which would overwrite the application's.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup)
            continue;
        auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        auto key = line.substr(0, equals);
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        auto value = line.substr(equals + 1);
        while (!value.empty() && value.front() == ' ')
            value.erase(value.begin());
        // Keys must match exactly: a translated "Name[de]" is passed over, so the untranslated
        // name is the one shown.
        if (key == "Name")
            entry.name = unescaped(value);
        else if (key == "Exec")
            entry.exec = unescaped(value);
        else if (key == "TryExec")
            entry.tryExec = unescaped(value);
        else if (key == "Type")
            entry.application = value == "Application";
        else if (key == "Hidden")
            entry.hidden = value == "true";
    }
    if (!entry.application || entry.hidden || entry.name.empty())
        return std::nullopt;
    return entry;
}

}  // namespace

std::vector<std::filesystem::path> DKDesktopEntryNames::standardFolders()
{
    std::vector<std::filesystem::path> folders;
    std::string dataHome = environment("XDG_DATA_HOME");
    if (dataHome.empty() && !environment("HOME").empty())
        dataHome = environment("HOME") + "/.local/share";
    if (!dataHome.empty())
        folders.push_back(std::filesystem::path(dataHome) / "applications");
    std::string dataDirs = environment("XDG_DATA_DIRS");
    std::stringstream dirs(dataDirs.empty() ? "/usr/local/share:/usr/share" : dataDirs);
    std::string folder;
    while (std::getline(dirs, folder, ':'))
        if (!folder.empty())
            folders.push_back(std::filesystem::path(folder) / "applications");
    return folders;
}

DKDesktopEntryNames::DKDesktopEntryNames(std::vector<std::filesystem::path> folders) : m_index(read(folders)) {}

DKDesktopEntryNames::Index DKDesktopEntryNames::read(const std::vector<std::filesystem::path>& folders)
{
    Index index;
    auto add = [&](const std::string& key, const Entry& entry) {
        if (key.empty())
            return;
        auto [found, inserted] = index.emplace(key, entry);
        if (inserted)
            return;
        // The more important folder first, then the application itself before one of its modes.
        auto better = std::make_pair(entry.rank, !entry.plain) < std::make_pair(found->second.rank, !found->second.plain);
        // Pairs compare by rank first: (1, true), a command with options in the first folder,
        // beats (2, false), a plain one in the second. Within one folder (1, false) replaces (1,
        // true). On a tie the entry added earlier stays.
        if (better)
            found->second = entry;
    };
    int rank = 0;
    for (const auto& folder : folders) {
        ++rank;
        std::error_code code;
        std::vector<std::filesystem::path> files;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, code);
             !code && it != std::filesystem::recursive_directory_iterator(); it.increment(code)) {
            // Depth 0 is directly in the folder, so a/b/c/x.desktop at depth 3 is still read, but
            // no folder at that depth is entered.
            if (it.depth() >= kMaximumDepth)
                it.disable_recursion_pending();
            if (it->path().extension() == ".desktop" && it->is_regular_file(code))
                files.push_back(it->path());
        }
        // A directory walk has no specified order; sorting makes ties between entries fall the
        // same way each time.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            auto parsed = parse(file);
            if (!parsed)
                continue;
            Entry entry{parsed->name, false, rank};
            std::vector<std::string> programs;
            if (auto program = commandProgram(commandArguments(parsed->exec), entry.plain))
                programs.push_back(*program);
            // The TryExec program is stored with the same name, rank and plainness as the one of
            // the command.
            if (!parsed->tryExec.empty())
                programs.push_back(parsed->tryExec);
            for (const auto& program : programs) {
                add(std::filesystem::path(program).filename().string(), entry);
                // A link to the program's real place (/usr/bin/libreoffice -> .../program/soffice).
                if (auto where = located(program)) {
                    auto real = std::filesystem::weakly_canonical(*where, code);
                    if (!code)
                        add(real.filename().string(), entry);
                }
            }
        }
    }
    return index;
}

std::optional<std::string> DKDesktopEntryNames::nameForProgram(const std::string& programPath) const
{
    const std::string name = std::filesystem::path(programPath).filename().string();
    if (name.empty())
        return std::nullopt;
    if (auto found = m_index.find(name); found != m_index.end())
        return found->second.name;
    constexpr std::string_view kBinary = ".bin";
    // An entry that starts soffice is stored as "soffice", so "soffice.bin" is looked up again
    // without its ending. The size test keeps a file called just ".bin" from becoming an empty
    // name.
    if (name.size() > kBinary.size() && name.ends_with(kBinary))
        if (auto found = m_index.find(name.substr(0, name.size() - kBinary.size())); found != m_index.end())
            return found->second.name;
    return std::nullopt;
}
