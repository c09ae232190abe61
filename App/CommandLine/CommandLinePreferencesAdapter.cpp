/*
 * Puts a guard before the two preference changes that need a helper object: without the login item
 * or the open-file manager the call returns an error and the updater is not touched, so the
 * earlier choice stays. The two errors differ in code and text.
 */
#include "App/CommandLine/CommandLinePreferencesAdapter.h"

namespace {

constexpr const char* kErrorDomain = "com.orvane.commandLine.preferences";

}  // namespace

CommandLinePreferencesAdapter::CommandLinePreferencesAdapter(std::shared_ptr<OVPreferencesUpdater> updater,
                                                             std::shared_ptr<OVLaunchContext> launchContext,
                                                             std::shared_ptr<OVLaunchHelperSwitching> loginItem,
                                                             std::shared_ptr<OVOfficeDocumentsHandler> openFileManager)
    : m_updater(std::move(updater)),
      m_launchContext(std::move(launchContext)),
      m_loginItem(std::move(loginItem)),
      m_openFileManager(std::move(openFileManager))
{
}

Status CommandLinePreferencesAdapter::updateAutoLaunch(bool enabled)
{
    if (!m_loginItem)
        return makeUnexpected(Error::make(kErrorDomain, -1, kAutoLaunchUnavailable));
    m_updater->updateAutoLaunch(enabled);
    return {};
}

Status CommandLinePreferencesAdapter::updateDoubleClickCollaboration(bool enabled)
{
    if (!m_openFileManager)
        return makeUnexpected(Error::make(kErrorDomain, -2, kDoubleClickUnavailable));
    // The updater gets a plain pointer; the member keeps the manager alive during the call.
    m_updater->updateDoubleClickCollaboration(enabled, m_openFileManager.get());
    return {};
}
