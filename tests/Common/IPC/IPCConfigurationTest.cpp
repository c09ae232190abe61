// Endpoints and the ports file: private runtime folder, stable server endpoints, fresh sync-engine ports,
// and the two copies of "ipcPorts.json".
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "Common/IPC/OrvaneDriveIPCConfiguration.h"
#include "tests/support/TemporaryFolder.h"

namespace {

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream stream(path);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

}  // namespace

TEST(IPCConfiguration, ServerEndpointsAreStableUnixSocketsInAPrivateFolder)
{
    TemporaryFolder folder;
    OrvaneDriveIPCConfiguration configuration(std::make_shared<DKFreePortDiscovery>(),
                                              IPCLocations::underFolder(folder.path()), nullptr);
    auto api = configuration.orvaneDriveServerAPIEndpoint();
    ASSERT_TRUE(api);
    EXPECT_TRUE(api->starts_with("ipc://" + (folder.path() / "IPC").string() + "/"));
    EXPECT_EQ(configuration.orvaneDriveServerAPIEndpoint(), api);
    EXPECT_NE(configuration.orvaneDriveServerNotificationsEndpoint(), api);
    struct stat info {};
    ASSERT_EQ(::stat((folder.path() / "IPC").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    configuration.resetServerPorts();
    EXPECT_NE(configuration.orvaneDriveServerAPIEndpoint(), api);

    // The sync engine's endpoints (which carry tokens) are sockets in the same private folder, new on
    // every read.
    auto sync1 = configuration.desktopSyncAPIEndpoint();
    ASSERT_TRUE(sync1);
    EXPECT_TRUE(sync1->starts_with("ipc://" + (folder.path() / "IPC").string() + "/")) << *sync1;
    auto syncNotify = configuration.desktopSyncNotificationsEndpoint();
    ASSERT_TRUE(syncNotify);
    EXPECT_TRUE(syncNotify->starts_with("ipc://" + (folder.path() / "IPC").string() + "/")) << *syncNotify;
    EXPECT_NE(configuration.desktopSyncAPIEndpoint(), sync1);
    EXPECT_NE(syncNotify, sync1);
}

TEST(IPCConfiguration, RuntimeFolderOpenToOthersIsMadePrivateAndASymlinkIsRefused)
{
    TemporaryFolder folder;
    auto open = folder.path() / "open";
    std::filesystem::create_directory(open);
    ::chmod(open.c_str(), 0777);
    ASSERT_TRUE(IPCLocations::ensurePrivateFolder(open));
    struct stat info {};
    ::stat(open.c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    auto link = folder.path() / "link";
    std::filesystem::create_directory_symlink(open, link);
    EXPECT_FALSE(IPCLocations::ensurePrivateFolder(link));
}

TEST(IPCConfiguration, PortsFileIsWrittenCompactlyToBothFoldersAndReplaced)
{
    TemporaryFolder folder;
    OrvaneDriveIPCConfiguration configuration(std::make_shared<DKFreePortDiscovery>(),
                                              IPCLocations::underFolder(folder.path() / "support"), nullptr);
    configuration.setOrvaneDriveServerAPIEndpoint("ipc:///run/a");
    configuration.setOrvaneDriveServerNotificationsEndpoint("ipc:///run/n");
    std::filesystem::create_directories(folder.path() / "support");
    std::ofstream(configuration.applicationSupportPortsFilePath()) << "{\"old\":\"content that is longer than the new\"}";
    configuration.storePorts();
    const std::string expected = R"({"api":"ipc:///run/a","notifications":"ipc:///run/n"})";
    EXPECT_EQ(readFile(configuration.finderExtensionPortsFilePath()), expected);
    EXPECT_EQ(readFile(configuration.applicationSupportPortsFilePath()), expected);
}

TEST(IPCConfiguration, ExtensionCopyFailureStillWritesTheApplicationCopy)
{
    TemporaryFolder folder;
    auto locations = IPCLocations::underFolder(folder.path());
    // A file where the extension's folder should be: that copy cannot be written.
    std::ofstream(locations.finderExtensionFolder) << "in the way";
    OrvaneDriveIPCConfiguration configuration(std::make_shared<DKFreePortDiscovery>(), locations, nullptr);
    configuration.setOrvaneDriveServerAPIEndpoint("ipc:///run/a");
    configuration.setOrvaneDriveServerNotificationsEndpoint("ipc:///run/n");
    EXPECT_FALSE(configuration.storeJSONData("{}", configuration.finderExtensionPortsFilePath()));
    configuration.storePorts();
    EXPECT_TRUE(std::filesystem::exists(configuration.applicationSupportPortsFilePath()));
}
