// What the user sees when the service refuses: a folder the service will not list (the listing provider
// answers the refusal with the service's message, the mounted folder cannot be read and the listing alert
// names the reason) and a move the service refuses (the alert gives the service's reason).
#include <dirent.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>

#include "tests/FileSystem/Volume/OrvaneFuse/CloudMountFixture.h"

#include "FileSystem/Diagnostics/Alerts/DaemonAlertMessages.h"

namespace {

constexpr const char* kRefusal = R"({"errors":[{"msg":"You may not look into this folder"}]})";

class RefusedCloudMountTest : public CloudMountFixture {
protected:
    void SetUp() override
    {
        CloudMountFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_alertingFuse = std::make_shared<OrvaneFuse>(OrvaneFuse::Collaborators{
            *m_listing, *m_attributes, *m_storage, *m_manager, m_downloaded, m_cachePath, "owner", "/", &m_container,
            nullptr, m_uploading, nullptr, nullptr,
            [this](OrvaneFuse::Alert alert, const std::string& path, const std::string& description) {
                std::lock_guard lock(m_recordMutex);
                m_shown.push_back(daemonalerts::messageForCloudAlert(OVAlertsFactory(), alert, path, description));
            }});
        m_fuseForCache = m_alertingFuse.get();
        mountCloudVFS(std::make_shared<DKCloudVFS>(
            m_alertingFuse, nullptr, m_uploading, DKCloudVFS::ConnectionStatus{}, "/", m_dir / ".Sync",
            [this](const std::string& path, const std::string& description) {
                std::lock_guard lock(m_recordMutex);
                m_refusedListings.emplace_back(path, description);
                m_shown.push_back(OVAlertsFactory().contentsOfDirectoryAlertUnableToList(path, description));
            },
            [](const std::string&) {}));
    }
    void TearDown() override
    {
        unmountCloudVFS();
        m_fuseForCache = nullptr;
        m_alertingFuse.reset();
        CloudMountFixture::TearDown();
    }

    std::vector<MessageProvider> shown()
    {
        std::lock_guard lock(m_recordMutex);
        return m_shown;
    }
    std::vector<std::pair<std::string, std::string>> refusedListings()
    {
        std::lock_guard lock(m_recordMutex);
        return m_refusedListings;
    }

    std::shared_ptr<OrvaneFuse> m_alertingFuse;
    std::mutex m_recordMutex;
    std::vector<MessageProvider> m_shown;
    std::vector<std::pair<std::string, std::string>> m_refusedListings;
};

}  // namespace

// The folder was listed before, so the storage knows its items: the refusal still wins over them, and they
// stay stored for when the service lets the user in again. The user opened the folder in the mount: the
// kernel's look-up lists the drive's root, which stores the folder's own row, then its listing stores its
// items under that row (the storage finds a folder's items through it).
TEST_F(RefusedCloudMountTest, AFolderTheServiceRefusesAnswersTheRefusalNotTheStoredItems)
{
    auto [listedBefore, namesBefore] = listMounted("Docs");
    ASSERT_EQ(listedBefore, 0);
    ASSERT_FALSE(namesBefore.empty());
    const auto storedBefore = m_storage->contentsOfDirectoryAtPath("/Docs", MetadataUsageContext::listing);
    ASSERT_TRUE(storedBefore);
    std::vector<std::string> storedNames;
    for (const auto& item : *storedBefore)
        storedNames.push_back(item.name());
    std::sort(storedNames.begin(), storedNames.end());
    ASSERT_EQ(storedNames, namesBefore) << "the listing of the folder was not stored";

    m_listing->clearCacheForPath("/Docs");
    m_cloud->addFault({.method = "GET", .path = "/api/v1/fs/Docs", .status = 403, .body = kRefusal});
    std::optional<Error> error;
    EXPECT_FALSE(m_listing->contentsOfDirectoryAtPath("/Docs", error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 403);
    EXPECT_EQ(error->message, "You may not look into this folder");
    auto storedAfter = m_storage->contentsOfDirectoryAtPath("/Docs", MetadataUsageContext::listing);
    ASSERT_TRUE(storedAfter);
    EXPECT_EQ(storedAfter->size(), storedBefore->size());

    // Through the mount: the folder cannot be read, and the alert carries the service's reason.
    auto [failure, names] = listMounted("Docs");
    EXPECT_EQ(failure, EACCES);
    EXPECT_TRUE(names.empty());
    auto refused = refusedListings();
    ASSERT_FALSE(refused.empty());
    EXPECT_EQ(refused.front(), std::make_pair(std::string("/Docs"), std::string("You may not look into this folder")));
    auto alerts = shown();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.front().informativeText, "You may not look into this folder");

    // Other folders list as before; once the service allows it again, so does this one.
    EXPECT_EQ(listMounted("Docs/Sub"), (std::pair<int, std::vector<std::string>>{0, {"deep.txt"}}));
    m_cloud->clearFaults();
    auto [again, namesAgain] = listMounted("Docs");
    EXPECT_EQ(again, 0);
    EXPECT_TRUE(std::count(namesAgain.begin(), namesAgain.end(), "a.txt"));
}

// A listing the cloud fails for another reason is still served from the storage, with no alert.
TEST_F(RefusedCloudMountTest, AnotherListingFailureServesTheStoredItemsWithoutAnAlert)
{
    std::optional<Error> error;
    ASSERT_TRUE(m_listing->contentsOfDirectoryAtPath("/Docs", error));
    m_listing->clearCacheForPath("/Docs");
    m_cloud->addFault({.method = "GET", .path = "/api/v1/fs/Docs", .status = 500, .body = kRefusal});
    auto [failure, names] = listMounted("Docs");
    EXPECT_EQ(failure, 0);
    EXPECT_TRUE(std::count(names.begin(), names.end(), "a.txt"));
    EXPECT_TRUE(refusedListings().empty());
    EXPECT_TRUE(shown().empty());
}

// The service's reason for a refused move reaches the user, whether its answer came as text or decoded.
TEST_F(RefusedCloudMountTest, ARefusedMoveShowsTheServicesReason)
{
    for (const char* contentType : {"text/plain", "application/json"}) {
        m_cloud->addFault({.method = "POST", .path = "/api/v1/fs/Docs/a.txt", .status = 403, .times = 1,
                           .body = R"({"errorMessage":"Item locked"})", .headers = {{"Content-Type", contentType}}});
    }
    EXPECT_EQ(::rename(at("Docs/a.txt").c_str(), at("Docs/renamed.txt").c_str()) < 0 ? errno : 0, EPERM);
    EXPECT_EQ(::rename(at("Docs/a.txt").c_str(), at("Docs/Sub/a.txt").c_str()) < 0 ? errno : 0, EPERM);
    EXPECT_TRUE(std::filesystem::exists(m_dir / "root/Docs/a.txt"));
    auto alerts = shown();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].messageText, "Cannot rename file 'a.txt'.");
    EXPECT_EQ(alerts[1].messageText, "Cannot move file 'a.txt'.");
    EXPECT_EQ(alerts[0].informativeText, "Item locked");
    EXPECT_EQ(alerts[1].informativeText, "Item locked");
}
