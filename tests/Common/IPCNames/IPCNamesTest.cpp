// The IPC name tables: the two tests and the prefix rules the server's routing relies on.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "Common/IPCNames/OVAddonEvent.h"
#include "Common/IPCNames/OVCloudConfigurationEvent.h"
#include "Common/IPCNames/OVDesktopSyncEvent.h"
#include "Common/IPCNames/OVDriveEvent.h"
#include "Common/IPCNames/OVFileSystemEvent.h"
#include "Common/IPCNames/OVGeneralEvent.h"
#include "Common/IPCNames/OVIPCPrefixName.h"
#include "Common/IPCNames/OVIPCRequestMethodName.h"
#include "Common/IPCNames/OVOfflineEvent.h"
#include "Common/IPCNames/OVUiActionEvent.h"
#include "Common/IPCNames/OVUploadEvent.h"

namespace {

// A result of 1 means one listed prefix claims the name, 0 means none does, and 2 or more means
// that prefixes overlap. A name equal to a prefix counts as a match too, since starts_with accepts
// the whole string.
int prefixesBeginning(std::string_view name)
{
    int count = 0;
    for (auto prefix : OVIPCPrefixName::all)
        count += name.starts_with(prefix) ? 1 : 0;
    return count;
}

}  // namespace

TEST(IPCNames, SensitiveAndIgnoredTestsCompareExactly)
{
    EXPECT_TRUE(OVGeneralEvent::isInformationSensitiveFor("drives_details"));
    EXPECT_TRUE(OVGeneralEvent::isInformationSensitiveFor("drives_tokenChanged"));
    EXPECT_FALSE(OVGeneralEvent::isInformationSensitiveFor("drives_all"));
    // Differs from the sensitive "drives_details" only in the case of one letter, so a comparison
    // that ignored case would fail here and on the next line.
    EXPECT_FALSE(OVGeneralEvent::isInformationSensitiveFor("drives_Details"));
    EXPECT_FALSE(OVGeneralEvent::isInformationSensitiveFor("drives_tokenchanged"));
    EXPECT_TRUE(OVDesktopSyncEvent::isIgnored("drive_removed"));
    EXPECT_TRUE(OVDesktopSyncEvent::isIgnored("sync_service_initialized"));
    EXPECT_TRUE(OVDesktopSyncEvent::isIgnored("path_content_update"));
    EXPECT_FALSE(OVDesktopSyncEvent::isIgnored("path_deleted"));
}

TEST(IPCNames, EveryServiceNameBeginsWithExactlyOnePrefixAndNoPrefixBeginsAnother)
{
    // A prefix begins with itself, so the count is at least 1. A count of 2 would mean that
    // another listed prefix begins this one, or that it is listed twice, and a name could then be
    // matched to two prefixes.
    for (auto prefix : OVIPCPrefixName::all)
        EXPECT_EQ(prefixesBeginning(prefix), 1) << prefix;

    // The list is kept by hand: a new service name is covered by this check once it is added here.
    const std::vector<std::string_view> serviceNames = {
        OVDriveEvent::details, OVDriveEvent::tokenChanged, OVDriveEvent::fileOpened, OVDriveEvent::triggerSync,
        OVDriveEvent::updateVortiqSyncedFolders, OVUploadEvent::didReceiveProgress, OVUploadEvent::status,
        OVUploadEvent::loadAllRecentlyUploaded, OVOfflineEvent::includePaths, OVOfflineEvent::disconnectFolder,
        OVCloudConfigurationEvent::loadConfigurations, OVUiActionEvent::copyLinkAction,
        OVUiActionEvent::collaborationAction, OVFileSystemEvent::status, OVFileSystemEvent::userNotification};
    for (auto name : serviceNames)
        EXPECT_EQ(prefixesBeginning(name), 1) << name;

    // These must match no prefix at all. If a newly added prefix happened to begin one of them,
    // its count would become 1 and the name would look like a service name.
    const std::vector<std::string_view> unprefixed = {
        OVIPCRequestMethodName::connectionStatus, OVIPCRequestMethodName::openOfflineManager,
        OVGeneralEvent::loglevelChanged, OVGeneralEvent::languageChanged, OVGeneralEvent::connectionStatusChange,
        OVGeneralEvent::preferencesChanged, OVAddonEvent::identification, OVAddonEvent::startCollaboration};
    for (auto name : unprefixed)
        EXPECT_EQ(prefixesBeginning(name), 0) << name;
    // Published only, never called: the one general name that carries a prefix.
    EXPECT_EQ(prefixesBeginning(OVGeneralEvent::fileSystemInfo), 1);
}
