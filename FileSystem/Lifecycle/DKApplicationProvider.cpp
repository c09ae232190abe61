#include "FileSystem/Lifecycle/DKApplicationProvider.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "Common/Logger/Logger.h"

namespace {

constexpr std::size_t kPathBufferSize = 4096;    // the longest executable path the kernel gives
constexpr std::size_t kCommandLineLimit = 65536;  // enough of the argument list to find the program
constexpr std::size_t kCommLength = 15;           // the kernel keeps this many bytes of a process name

// Programs that run another program: the application is the program they run, not the interpreter.
// Matched on the executable's name, also with a version behind it ("python3.11", "ruby3.1").
constexpr std::array kInterpreters = {
    "python", "perl", "ruby", "node", "nodejs", "java", "sh", "bash", "dash", "zsh", "ksh", "mksh", "fish",
    "tclsh", "wish", "lua", "php", "gjs", "osascript", "mono", "dotnet", "Rscript",
};

// Options after which the program follows (its archive or module); options after which none does.
constexpr std::array kProgramOptions = {"-m", "-jar"};
constexpr std::array kInlineCodeOptions = {"-c", "-e", "-E", "--eval", "--command"};
// Options that take the next argument as their value (python's -X and -W, java's paths, a preloaded
// module of node or ruby, php's inline code).
constexpr std::array kValueOptions = {"-X", "-W", "-cp", "-classpath", "--class-path", "-p", "--module-path",
                                      "--add-modules", "-r", "--require"};

template <std::size_t N>
bool isOneOf(std::string_view text, const std::array<const char*, N>& names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* name) { return text == name; });
}

bool isInterpreter(std::string_view name)
{
    return std::any_of(kInterpreters.begin(), kInterpreters.end(), [&](std::string_view interpreter) {
        if (!name.starts_with(interpreter))
            return false;
        auto rest = name.substr(interpreter.size());
        return std::all_of(rest.begin(), rest.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
    });
}

std::optional<std::string> readLink(const std::filesystem::path& link, int& error)
{
    char buffer[kPathBufferSize];
    ssize_t length = ::readlink(link.c_str(), buffer, sizeof(buffer) - 1);
    if (length <= 0) {
        error = length == 0 ? ENOENT : errno;
        return std::nullopt;
    }
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::string readSmallFile(const std::filesystem::path& file, std::size_t limit)
{
    std::ifstream stream(file, std::ios::binary);
    std::string contents;
    if (!stream)
        return contents;
    contents.resize(limit);
    stream.read(contents.data(), static_cast<std::streamsize>(limit));
    contents.resize(static_cast<std::size_t>(std::max<std::streamsize>(stream.gcount(), 0)));
    return contents;
}

std::vector<std::string> splitArguments(const std::string& commandLine)
{
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < commandLine.size()) {
        auto end = commandLine.find('\0', start);
        if (end == std::string::npos)
            end = commandLine.size();
        arguments.emplace_back(commandLine, start, end - start);
        start = end + 1;
    }
    return arguments;
}

// The program an interpreter runs, from its arguments: a script, an archive (-jar) or a module (-m);
// none when it runs inline code or nothing.
std::optional<std::string> programArgument(const std::vector<std::string>& arguments)
{
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (isOneOf(argument, kInlineCodeOptions))
            return std::nullopt;
        if (isOneOf(argument, kProgramOptions))
            return index + 1 < arguments.size() ? std::optional(arguments[index + 1]) : std::nullopt;
        if (isOneOf(argument, kValueOptions)) {
            ++index;
            continue;
        }
        if (argument.empty() || argument.front() == '-')
            continue;
        return argument;
    }
    return std::nullopt;
}

}  // namespace

DKApplicationProvider::DKApplicationProvider(std::filesystem::path procRoot, std::function<Clock::time_point()> now,
                                             std::vector<std::filesystem::path> desktopEntryFolders)
    : m_procRoot(std::move(procRoot)), m_desktopEntryNames(std::move(desktopEntryFolders))
{
    using Policy = DKCacheTimeBasedExpirationPolicy<std::string>;
    using InformationPolicy = DKCacheTimeBasedExpirationPolicy<DKApplicationInformation>;
    m_pathCache.setPolicy(Policy::policyWithExpireTime(kPathCacheExpiration, Policy::ResetOnAccess::yes, now));
    m_applicationInformationCache.setPolicy(
        InformationPolicy::policyWithExpireTime(kInformationCacheExpiration, InformationPolicy::ResetOnAccess::no, now));
}

std::optional<std::string> DKApplicationProvider::processPathForPID(pid_t pid)
{
    auto key = std::to_string(pid);
    if (auto cached = m_pathCache.objectForKey(key))
        return *cached;
    int error = ESRCH;
    std::optional<std::string> executable;
    if (pid > 0)
        executable = readLink(m_procRoot / key / "exe", error);
    if (!executable) {
        Logger::sharedLogger()->warning("Reading proc information failed", {{"pid", pid}, {"error", std::strerror(error)}});
        return std::nullopt;
    }
    std::string path = programPathOf(m_procRoot / key, *executable);
    m_pathCache.setObject(std::make_shared<std::string>(path), key);
    return path;
}

std::string DKApplicationProvider::programPathOf(const std::filesystem::path& process, const std::string& executable)
{
    // "/usr/bin/python3 (deleted)": the kernel's mark of a replaced executable is no part of the name.
    std::string path = executable;
    if (constexpr std::string_view kDeleted = " (deleted)"; path.ends_with(kDeleted))
        path.resize(path.size() - kDeleted.size());
    const std::string interpreter = std::filesystem::path(path).filename().string();
    if (!isInterpreter(interpreter))
        return path;
    // A script started by its own name (#!) carries that name as the process name; a program that named
    // itself (prctl) too. The interpreter's own name says nothing.
    std::string comm = readSmallFile(process / "comm", 64);
    while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\0'))
        comm.pop_back();
    auto program = programArgument(splitArguments(readSmallFile(process / "cmdline", kCommandLineLimit)));
    if (program) {
        std::filesystem::path programPath(*program);
        if (programPath.is_relative()) {
            int error = 0;
            if (auto cwd = readLink(process / "cwd", error))
                programPath = std::filesystem::path(*cwd) / programPath;
        }
        return programPath.lexically_normal().string();
    }
    if (!comm.empty() && comm != interpreter.substr(0, kCommLength) && comm.find('/') == std::string::npos)
        return (std::filesystem::path(path).parent_path() / comm).string();
    return path;
}

std::optional<DKApplicationInformation> DKApplicationProvider::applicationInformationForPID(pid_t pid)
{
    MutexLock lock(m_mutex);
    auto path = processPathForPID(pid);
    if (!path)
        return std::nullopt;
    // Linux has no application bundles: the program is the application, named as its desktop entry
    // names it, else by its file name, with no identifier or versions of a bundle (the daemon itself,
    // "orvanedrivefs", is one such name-only case).
    auto name = std::filesystem::path(*path).filename().string();
    if (auto cached = m_applicationInformationCache.objectForKey(name))
        return *cached;
    auto displayName = m_desktopEntryNames.nameForProgram(*path).value_or(name);
    auto information = std::make_shared<DKApplicationInformation>(
        DKApplicationInformation::applicationInformationWithName(displayName, std::nullopt, std::nullopt, std::nullopt, *path));
    m_applicationInformationCache.setObject(information, name);
    return *information;
}
