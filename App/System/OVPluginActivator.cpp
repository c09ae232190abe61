#include "App/System/OVPluginActivator.h"

#include <sys/stat.h>

#include "Common/Logger/Logger.h"
#include "Platform/Dispatch/DispatchQueue.h"

#ifndef ORVANE_NAUTILUS_EXTENSION_DIR
#define ORVANE_NAUTILUS_EXTENSION_DIR "/usr/lib/x86_64-linux-gnu/nautilus/extensions-4"
#endif

std::shared_ptr<OVPluginActivator> OVPluginActivator::create(Delegate delegate, std::filesystem::path extensionFolder)
{
    return std::make_shared<OVPluginActivator>(std::move(delegate), std::move(extensionFolder));
}

OVPluginActivator::OVPluginActivator(Delegate delegate, std::filesystem::path extensionFolder)
    : m_delegate(std::move(delegate)),
      m_finderExtensionBinaryPath(extensionFolder.empty() ? extensionFolder : extensionFolder / kModuleName)
{
}

std::filesystem::path OVPluginActivator::defaultExtensionFolder()
{
    return ORVANE_NAUTILUS_EXTENSION_DIR;
}

bool OVPluginActivator::activateFinderPluginCommand() const
{
    if (m_finderExtensionBinaryPath.empty())
        return false;
    struct stat status {};
    return ::lstat(m_finderExtensionBinaryPath.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool OVPluginActivator::activateFinderExtension()
{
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
    return true;
}
