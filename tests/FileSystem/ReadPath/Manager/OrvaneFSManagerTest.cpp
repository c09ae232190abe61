// The file-system manager's cloud calls and reads against the fake cloud: folder creation with the
// service's answers, moves, deletes and their refusals, and reads that prefer a current local copy.
#include "tests/FileSystem/Metadata/Providers/ProvidersTestSupport.h"

#include "FileSystem/ReadPath/Cache/CachePaths.h"
#include "FileSystem/ReadPath/Manager/OrvaneFSManager.h"

namespace {

// Exercises a real manager against a fake cloud whose contents are plain files under m_dir/root,
// so a test checks both the returned value and what changed on disk. The read tests depend on
// three pieces of state: the bytes under m_cachePath, the item rows in m_storage, and the version
// records in m_downloaded that say which cloud version the cached bytes belong to. Refusals are
// produced by adding a fault for one method and path before the call. The manager is built after
// the cloud fixture and released before it.
class OrvaneFSManagerTest : public CloudFixture {
protected:
    void SetUp() override
    {
        CloudFixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // next lines would dereference m_api and m_storage even if they had not been created.
        if (HasFatalFailure())
            return;
        m_cachePath = m_dir / ".Cache";
        m_manager = std::make_unique<OrvaneFSManager>(*m_api, *m_storage, m_downloaded, nullptr, m_cachePath);
    }
    void TearDown() override
    {
        // Released first because the manager was given objects that belong to the base fixture.
        m_manager.reset();
        CloudFixture::TearDown();
    }
    std::filesystem::path m_cachePath;
    InMemoryDownloadedFilesDataProvider m_downloaded;
    std::unique_ptr<OrvaneFSManager> m_manager;
};

}  // namespace

TEST(OrvaneFSManagerMessages, FailureMessageComesFromTheFirstPlaceThatHasOne)
{
    struct Case {
        const char* body;
        std::optional<std::string> message;
    };
    // The first body carries both an errors list and errorMessage, and the list wins. A name error
    // with the code FILESYSTEM_NAME_CHARACTERS gets a fixed sentence instead of its own msg, while
    // the code OTHER keeps its msg. Valid JSON that is not an object gives no message.
    const Case cases[] = {
        {R"({"errors":[{"msg":"first"}],"errorMessage":"last"})", "first"},
        {R"({"inputErrors":{"name":[{"code":"FILESYSTEM_NAME_CHARACTERS","msg":"ignored"}]}})",
         "Name cannot contain special characters."},
        {R"({"inputErrors":{"name":[{"code":"OTHER","msg":"other"}]}})", "other"},
        {R"({"errorMessage":"plain"})", "plain"},
        {R"({"unrelated":1})", std::nullopt},
        {R"("not a dictionary")", std::nullopt},
    };
    for (const auto& [body, message] : cases)
        EXPECT_EQ(OrvaneFSManager::failureMessage(nlohmann::json::parse(body)), message) << body;
}

TEST_F(OrvaneFSManagerTest, CreatesFoldersAndAnExistingFolderCountsAsCreated)
{
    auto created = m_manager->createDirectoryAtPath("/Docs/New");
    ASSERT_TRUE(created) << created.error().message;
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "root/Docs/New"));
    EXPECT_TRUE(created->entryID.has_value());
    EXPECT_TRUE(m_manager->createDirectoryAtPath("/Docs/New"));

    m_cloud->addFault({.method = "POST", .path = "/rest/public/1.0/fsi/contents", .status = 400,
                       .body = R"({"errorMessage":"Refused by policy"})"});
    auto refused = m_manager->createDirectoryAtPath("/Docs/Other");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().domain, OrvaneFSManager::kErrorDomain);
    // The HTTP status 400 is not passed on as the code; the caller gets -1 and the service's text.
    EXPECT_EQ(refused.error().code, -1);
    EXPECT_EQ(refused.error().localizedDescription(), "Refused by policy");
}

TEST_F(OrvaneFSManagerTest, MovesAndDeletesPassTheServiceAnswerOn)
{
    ASSERT_TRUE(m_manager->moveItemAtPath("/Docs/a.txt", "/Docs/c.txt"));
    EXPECT_TRUE(std::filesystem::exists(m_dir / "root/Docs/c.txt"));
    EXPECT_FALSE(m_manager->moveItemAtPath("/Docs/missing.txt", "/Docs/d.txt"));

    ASSERT_TRUE(m_manager->deleteItemAtPath("/Docs/c.txt"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "root/Docs/c.txt"));
    EXPECT_TRUE(m_manager->deleteItemAtPath("/Docs/c.txt"));  // already gone
    m_cloud->addFault({.method = "DELETE", .path = "/api/v1/fs/Docs/b.txt", .status = 403});
    auto refused = m_manager->deleteItemAtPath("/Docs/b.txt");
    ASSERT_FALSE(refused);
    // Unlike the refused creation above, a delete answered with 403 comes back as an errno value.
    EXPECT_EQ(refused.error().code, EACCES);
}

// A move the service refuses keeps the service's reason, whichever way the answer's body carries it.
TEST_F(OrvaneFSManagerTest, ARefusedMoveKeepsTheServicesReason)
{
    struct Case {
        const char* body;
        const char* contentType;
        std::string reason;
    };
    // Both rounds send the same body, so the reason must be found even when the answer is labelled
    // as plain text.
    const Case cases[] = {
        {R"({"errorMessage":"Item locked"})", "application/json", "Item locked"},
        {R"({"errorMessage":"Item locked"})", "text/plain", "Item locked"},
    };
    for (const auto& [body, contentType, reason] : cases) {
        m_cloud->clearFaults();
        m_cloud->addFault({.method = "POST", .path = "/api/v1/fs/Docs/a.txt", .status = 403, .times = 1,
                           .body = body, .headers = {{"Content-Type", contentType}}});
        auto refused = m_manager->moveItemAtPath("/Docs/a.txt", "/Docs/c.txt");
        ASSERT_FALSE(refused) << body;
        EXPECT_EQ(refused.error().domain, "com.orvane.networking");
        EXPECT_EQ(refused.error().code, -1);
        EXPECT_EQ(refused.error().localizedDescription(), reason) << body << " " << contentType;
        // The source must still be in place, also because the next round moves the same file.
        EXPECT_TRUE(std::filesystem::exists(m_dir / "root/Docs/a.txt"));
    }
}

TEST_F(OrvaneFSManagerTest, ReadsTheLocalCopyOfTheCurrentVersionOrOfAFileBeingCreated)
{
    ASSERT_TRUE(CachePaths::ensureFolder(m_cachePath, m_cachePath / "Docs"));
    ASSERT_TRUE(CachePaths::writeFile(m_cachePath, m_cachePath / "Docs" / "local.txt", "only here"));
    // Neither m_storage nor m_downloaded has been told of this file yet, so only the cached bytes
    // can answer. "only here" has 9 bytes; from offset 5 just 4 remain, so asking for 100 gives
    // "here".
    EXPECT_EQ(*m_manager->downloadFile("/Docs/local.txt", 5, 100, false, true), "here");

    FileSystemItem item("/Docs/local.txt", std::nullopt, "E1", "F", FileSystemItemType::file, "owner");
    item.setSize(9);
    ASSERT_TRUE(m_storage->insertItem(item, true));
    // The record names E1 like the stored item, which makes the cached copy current, and the next
    // read succeeds with both flags false.
    m_downloaded.setDownloadedFileWithFile({std::nullopt, "E1", 9, 0}, "/Docs/local.txt");
    EXPECT_EQ(*m_manager->downloadFile("/Docs/local.txt", 0, 4, false, false), "only");
    // Another version in the cloud: without a read path nothing local is trusted.
    m_downloaded.setDownloadedFileWithFile({std::nullopt, "E0", 9, 0}, "/Docs/local.txt");
    EXPECT_FALSE(m_manager->downloadFile("/Docs/local.txt", 0, 4, true, false));
    EXPECT_FALSE(m_manager->downloadFile("/Docs/unknown.txt", 0, 4, false, false));
    // At or past the end of the cloud version there is nothing to read, whatever the way to its contents.
    EXPECT_EQ(*m_manager->downloadFile("/Docs/local.txt", 9, 4, true, false), "");
}
