/*
 * Checks in two stages whether the file-manager module can be loaded: the file must be a regular
 * one, then the system loader's listing must resolve its libraries. activateFinderExtension queues
 * this check, and the outcome goes first to the delegate, then to the log. The object must be
 * owned by a shared_ptr, since the queued work reaches it through a weak reference; without such
 * an owner the check would end silently.
 */
#include "App/System/OVPluginActivator.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "Common/Logger/Logger.h"
#include "Common/Shell/DKShellCommandRunner.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

// The libraries a loader listing names as not found ("\tlibX.so => not found"), in its order.
std::vector<std::string> missingLibraries(const std::string& listing)
{
    std::vector<std::string> missing;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        auto arrow = line.find(" => not found");
        if (arrow == std::string::npos)
            continue;
        // The arrow itself holds non-blank characters, so a first non-blank is found on such a
        // line. "\tlibfoo.so.1 => not found" gives "libfoo.so.1".
        auto begin = line.find_first_not_of(" \t");
        missing.push_back(line.substr(begin, arrow - begin));
    }
    return missing;
}

}  // namespace

#ifndef ORVANE_NAUTILUS_EXTENSION_DIR
// Fallback for a build that does not define the folder itself; a definition given by the build
// wins.
#define ORVANE_NAUTILUS_EXTENSION_DIR "/usr/lib/x86_64-linux-gnu/nautilus/extensions-4"
#endif

std::shared_ptr<OVPluginActivator> OVPluginActivator::create(Delegate delegate, std::filesystem::path extensionFolder,
                                                             std::shared_ptr<DKShellRunnerProtocol> shellRunner)
{
    return std::make_shared<OVPluginActivator>(std::move(delegate), std::move(extensionFolder), std::move(shellRunner));
}

// An empty folder keeps the path empty. Joining it with the module name would give a relative
// path, which would be looked up in the working directory.
OVPluginActivator::OVPluginActivator(Delegate delegate, std::filesystem::path extensionFolder,
                                     std::shared_ptr<DKShellRunnerProtocol> shellRunner)
    : m_shellCommandRunner(shellRunner ? std::move(shellRunner) : std::make_shared<DKShellCommandRunner>()),
      m_delegate(std::move(delegate)),
      m_finderExtensionBinaryPath(extensionFolder.empty() ? extensionFolder : extensionFolder / kModuleName)
{
}

std::filesystem::path OVPluginActivator::defaultExtensionFolder()
{
    // A relative or empty value is ignored, so the result does not depend on the working
    // directory.
    if (const char* folder = std::getenv(kExtensionFolderVariable); folder && folder[0] == '/')
        return folder;
    return systemExtensionFolder();
}

std::filesystem::path OVPluginActivator::systemExtensionFolder()
{
    return ORVANE_NAUTILUS_EXTENSION_DIR;
}

bool OVPluginActivator::activateFinderPluginCommand() const
{
    if (m_finderExtensionBinaryPath.empty())
        return false;
    struct stat status {};
    // lstat looks at the entry itself, so a symbolic link fails here even when it points at a good
    // module.
    if (::lstat(m_finderExtensionBinaryPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    // The loader's listing resolves the module's libraries the way nautilus's dlopen does (its run path,
    // the system's folders), without loading it into this process. A file that is no loadable object
    // ends the listing with a non-zero status.
    int exitStatus = -1;
    // The status starts at -1, so a run that reports no status counts as failed. The path is
    // passed as an argument of its own.
    auto listing = m_shellCommandRunner->runCommand(kLibraryListProgram, {m_finderExtensionBinaryPath.string()}, &exitStatus);
    if (!listing || exitStatus != 0) {
        Logger::sharedLogger()->error("The file-manager module is no loadable module",
                                      {{"path", m_finderExtensionBinaryPath.string()}, {"status", exitStatus}});
        return false;
    }
    // The listing can end with status 0 although libraries are missing, so its text is searched as
    // well.
    auto missing = missingLibraries(*listing);
    if (missing.empty())
        return true;
    std::string names;
    for (const auto& name : missing)
        names += (names.empty() ? "" : ", ") + name;
    Logger::sharedLogger()->error("The file-manager module cannot load: libraries not found",
                                  {{"path", m_finderExtensionBinaryPath.string()}, {"libraries", names}});
    return false;
}


bool OVPluginActivator::activateFinderExtension()
{
    // A strong capture would keep the object alive until the queue gets to the work. With the weak
    // one, an activator released before then is not checked and its delegate hears nothing.
    std::weak_ptr<OVPluginActivator> weakSelf = weak_from_this();
    DispatchQueue::global()->async([weakSelf] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        self->ensurePluginKitDaemonIsRunning();
        bool activated = self->activateFinderPluginCommand();
        if (self->m_delegate)
            self->m_delegate(activated);
        if (activated)
            Logger::sharedLogger()->info("activating OrvaneFinderSync extension successful.");
        else
            Logger::sharedLogger()->error("activating OrvaneFinderSync extension failed.");
    });
    // Says that the check was queued, not that it passed; the result reaches the caller through
    // the delegate.
    return true;
}
