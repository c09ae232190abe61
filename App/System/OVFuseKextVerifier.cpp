/*
 * Checks whether this machine can mount FUSE volumes and reports everything that is missing at
 * once. problems() gathers the findings from the device, the kernel's table and the mount program,
 * with the paths taken below m_root. verifyKextVersion() turns a non-empty result into one text
 * through describe(), logs it and hands it to the presenter. The presenter's answer is not used:
 * the result is false whenever a problem was found.
 */
#include "App/System/OVFuseKextVerifier.h"

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "Common/Logger/Logger.h"

namespace {

// Where Debian and other distributions install fusermount3, relative to the root.
const char* const kMountProgramFolders[] = {"usr/bin", "bin", "usr/local/bin", "usr/sbin", "sbin"};
constexpr const char* kMountProgramName = "fusermount3";

// Really opens the device instead of reading its mode bits, so a missing driver counts as a
// failure too. O_CLOEXEC keeps the descriptor out of programs started meanwhile.
bool deviceOpensReadWrite(const std::filesystem::path& device)
{
    int descriptor = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
}

// /proc/filesystems lines are "nodev\tfuse" or "\text4": the type is the last field, matched whole
// ("fuseblk" and "fusectl" are other file systems).
bool kernelListsFuse(const std::filesystem::path& table)
{
    // A table that cannot be opened yields no lines and so counts as "not listed".
    std::ifstream stream(table);
    std::string line;
    while (std::getline(stream, line)) {
        std::istringstream fields(line);
        std::string field, last;
        while (fields >> field)
            last = field;
        if (last == "fuse")
            return true;
    }
    return false;
}

}  // namespace

std::string toString(OVFuseProblem problem)
{
    // There is no default case, so compilers can warn when a new problem has no text here.
    switch (problem) {
    case OVFuseProblem::deviceNotOpenable:
        return "The FUSE device /dev/fuse cannot be opened for reading and writing.";
    case OVFuseProblem::fileSystemNotListed:
        return "The kernel does not offer the FUSE file system (\"fuse\" is missing from /proc/filesystems).";
    case OVFuseProblem::mountProgramMissing:
        return "fusermount3 is not installed (package fuse3).";
    case OVFuseProblem::mountProgramNotSetuid:
        return "fusermount3 is not setuid root.";
    case OVFuseProblem::mountProgramVersion:
        return "fusermount3 does not report FUSE version 3.";
    }
    return {};
}

OVFuseKextVerifier::OVFuseKextVerifier(std::shared_ptr<DKShellRunnerProtocol> runner, AlertPresenter presenter,
                                       std::filesystem::path root, bool runsAsRoot)
    : m_runner(std::move(runner)), m_presenter(std::move(presenter)), m_root(std::move(root)),
      m_runsAsRoot(runsAsRoot)
{
}

std::filesystem::path OVFuseKextVerifier::findMountProgram() const
{
    for (const char* folder : kMountProgramFolders) {
        // The folder names must stay relative: appending an absolute path would replace m_root.
        // The first match in list order wins.
        auto candidate = m_root / folder / kMountProgramName;
        struct stat status {};
        // stat() follows links, so a link to a regular file is accepted, and the setuid check in
        // problems() also sees the target's mode and owner.
        if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode))
            return candidate;
    }
    return {};
}

// In "fusermount3 version: 3.14.0" the prefix is found at 12, the search for the number starts at
// 20 and begin becomes 21; the text from there up to the first character that is neither digit nor
// dot is "3.14.0". If something else follows the prefix, as in "version: x", the length is 0 and
// the result is empty.
std::string OVFuseKextVerifier::parseVersion(const std::string& output)
{
    static constexpr std::string_view kPrefix = "version:";
    auto at = output.find(kPrefix);
    if (at == std::string::npos)
        return {};
    auto begin = output.find_first_not_of(" \t", at + kPrefix.size());
    if (begin == std::string::npos)
        return {};
    auto end = output.find_first_not_of("0123456789.", begin);
    return output.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

std::vector<OVFuseProblem> OVFuseKextVerifier::problems() const
{
    std::vector<OVFuseProblem> found;
    if (!deviceOpensReadWrite(m_root / "dev/fuse"))
        found.push_back(OVFuseProblem::deviceNotOpenable);
    if (!kernelListsFuse(m_root / "proc/filesystems"))
        found.push_back(OVFuseProblem::fileSystemNotListed);
    auto program = findMountProgram();
    // The remaining checks need the program itself, so they are skipped and its absence is
    // reported alone.
    if (program.empty()) {
        found.push_back(OVFuseProblem::mountProgramMissing);
        return found;
    }
    struct stat status {};
    // The setuid bit gives root's rights only when root owns the file, so both are required.
    bool setuidRoot = ::stat(program.c_str(), &status) == 0 && (status.st_mode & S_ISUID) && status.st_uid == 0;
    if (!m_runsAsRoot && !setuidRoot)
        found.push_back(OVFuseProblem::mountProgramNotSetuid);
    // The exit status decides whether the program answered; what it printed only gives the version.
    int exitCode = -1;
    // Without a runner there is no output and exitCode stays -1, which ends up as a version
    // problem.
    auto output = m_runner ? m_runner->runCommand(program.string(), {"-V"}, &exitCode) : std::nullopt;
    auto version = exitCode == 0 && output ? parseVersion(*output) : std::string();
    // The dot is part of the test: "3.14.0" passes, "30.1" and an empty version do not.
    if (!version.starts_with("3."))
        found.push_back(OVFuseProblem::mountProgramVersion);
    return found;
}

std::string OVFuseKextVerifier::describe(const std::vector<OVFuseProblem>& problems)
{
    std::string text;
    for (auto problem : problems) {
        // The line break goes between problems, so two problems and the closing advice make three
        // lines.
        if (!text.empty())
            text += '\n';
        text += toString(problem);
    }
    text += "\nInstall the fuse3 package and load the fuse kernel module, then start OrvaneConnect again.";
    return text;
}

bool OVFuseKextVerifier::verifyKextVersion()
{
    auto found = problems();
    if (found.empty())
        return true;
    auto text = describe(found);
    // Logged before the alert, so the finding is recorded even when there is no presenter.
    Logger::sharedLogger()->error("FUSE is not ready; no drive is mounted", {{"missing", text}});
    if (m_presenter)
        m_presenter(kAlertMessage, text, {kAlertButton});
    return false;
}
