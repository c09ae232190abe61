// Attributes from the local cache copy or the metadata database, the parent listed for an unknown item,
// and attributes set on items without a local copy kept in memory.
#include <sys/stat.h>

#include "tests/FileSystem/Metadata/Providers/ProvidersTestSupport.h"

#include "FileSystem/Metadata/Providers/DKAttributesDataProvider.h"

TEST_F(CloudFixture, AttributesComeFromTheLocalCopyOrTheDatabase)
{
    const auto cache = m_dir / ".Cache";
    std::filesystem::create_directories(cache / "Docs");
    {
        std::ofstream out(cache / "Docs" / "local.txt");
        out << "12345";
    }
    FileSystemItem folder("/Docs", std::nullopt, "F", "0", FileSystemItemType::folder, "");
    folder.setModificationDate(1'600'000'000.0);
    FileSystemItem remote("/Docs/remote.txt", std::nullopt, "E", "F", FileSystemItemType::file, "owner");
    remote.setSize(42);
    remote.setModificationDate(1'650'000'000.0);
    ASSERT_TRUE(m_storage->insertItems({folder, remote}, true));

    int listed = 0;
    DKAttributesDataProvider provider(*m_storage, cache,
                                      {.listParentPathForPath = [&](const std::string&) {
                                           ++listed;
                                           FileSystemItem late("/Docs/late.txt", std::nullopt, "L", "F", FileSystemItemType::file, "owner");
                                           return bool(m_storage->insertItem(late, true));
                                       },
                                       .handleObservationCommand = [](const std::string& path) {
                                           return path.ends_with("#start-observing-x");
                                       }});
    auto local = provider.attributesOfItemAtPath("/Docs/local.txt");
    ASSERT_TRUE(local && *local);
    EXPECT_EQ((*local)->size, 5u);
    EXPECT_EQ((*local)->fileType, S_IFREG);

    // A local folder takes the cloud's date.
    auto localFolder = provider.attributesOfItemAtPath("/Docs");
    ASSERT_TRUE(localFolder && *localFolder);
    EXPECT_EQ((*localFolder)->modificationDate, std::chrono::system_clock::time_point(std::chrono::seconds(1'600'000'000)));
    struct stat status {};
    ASSERT_EQ(::stat((cache / "Docs").c_str(), &status), 0);
    EXPECT_EQ(status.st_mtime, 1'600'000'000);

    auto stored = provider.attributesOfItemAtPath("/docs/REMOTE.txt");
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ((*stored)->size, 42u);

    auto command = provider.attributesOfItemAtPath("/Docs/#start-observing-x");
    ASSERT_TRUE(command);
    EXPECT_FALSE(*command);

    auto late = provider.attributesOfItemAtPath("/Docs/late.txt");
    ASSERT_TRUE(late && *late);
    EXPECT_EQ(listed, 1);
    auto nowhere = provider.attributesOfItemAtPath("/Docs/nowhere.txt");
    ASSERT_FALSE(nowhere);
    EXPECT_EQ(nowhere.error().code, ENOENT);
    EXPECT_FALSE(provider.attributesOfItemAtPath("/Docs/../../etc/passwd"));
    // A name the caller found neither locally nor stored takes only the steps after those look-ups.
    auto unstoredCommand = provider.attributesOfUnstoredItemAtPath("/Docs/#start-observing-x");
    ASSERT_TRUE(unstoredCommand);
    EXPECT_FALSE(*unstoredCommand);
    auto unstored = provider.attributesOfUnstoredItemAtPath("/Docs/unstored.txt");
    ASSERT_FALSE(unstored);
    EXPECT_EQ(unstored.error().code, ENOENT);
    EXPECT_EQ(listed, 3) << "the parent is listed for each missing name";

    FileSystemItemAttributes change;
    change.size = 7;
    ASSERT_TRUE(provider.setAttributes(change, "/Docs/remote.txt"));
    EXPECT_EQ((*provider.attributesOfItemAtPath("/Docs/remote.txt"))->size, 7u);
    ASSERT_TRUE(provider.setAttributes(change, "/Docs/local.txt"));
    EXPECT_EQ(std::filesystem::file_size(cache / "Docs" / "local.txt"), 7u);
}

// "/Docs/a.txt" stored with 42 bytes, and a local copy of 3 bytes in the cache folder.
class LocalCopyFixture : public CloudFixture {
protected:
    void storeItemWithLocalCopy(const std::filesystem::path& cache)
    {
        std::filesystem::create_directories(cache / "Docs");
        FileSystemItem stored("/Docs/a.txt", std::nullopt, "E", "F", FileSystemItemType::file, "owner");
        stored.setSize(42);
        ASSERT_TRUE(m_storage->insertItems({stored}, true));
        std::ofstream out(cache / "Docs" / "a.txt");
        out << "123";
    }
};

// A caller that found no local copy skips the provider's own look at it only when it looked at the very
// copy the provider reads; a copy elsewhere (another folder, another spelling) is looked at again.
TEST_F(LocalCopyFixture, AttributesWithoutLocalCopyTrustOnlyTheProvidersOwnCopy)
{
    const auto cache = m_dir / ".Cache";
    ASSERT_NO_FATAL_FAILURE(storeItemWithLocalCopy(cache));
    DKAttributesDataProvider provider(*m_storage, cache);
    struct Case {
        std::filesystem::path checked;
        std::uint64_t size;  // 3: the local copy's, 42: the stored item's
    };
    const Case cases[] = {
        {cache / "Docs" / "a.txt", 42},           // the caller's word for the provider's own copy
        {m_dir / ".Unwanted" / "Docs" / "a.txt", 3},  // another folder's copy: the provider looks itself
        {cache / "docs" / "a.txt", 3},            // another spelling
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.checked.string());
        auto attributes = provider.attributesOfItemWithoutLocalCopyAtPath("/Docs/a.txt", test.checked);
        ASSERT_TRUE(attributes && *attributes);
        EXPECT_EQ((*attributes)->size, test.size);
    }
    auto missing = provider.attributesOfItemWithoutLocalCopyAtPath("/Docs/none.txt", cache / "Docs" / "none.txt");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ENOENT);
}

// A caller that has just looked at the local copy passes what it found, and the provider answers from it
// without a look of its own, only when it looked at the very copy the provider reads; a copy elsewhere is
// looked at again. The answer is the local copy's, never the stored item's.
TEST_F(LocalCopyFixture, AttributesWithLocalCopyTrustOnlyTheProvidersOwnCopy)
{
    const auto cache = m_dir / ".Cache";
    ASSERT_NO_FATAL_FAILURE(storeItemWithLocalCopy(cache));
    DKAttributesDataProvider provider(*m_storage, cache);
    struct stat found {};
    ASSERT_EQ(::lstat((cache / "Docs" / "a.txt").c_str(), &found), 0);
    {
        std::ofstream out(cache / "Docs" / "a.txt", std::ios::app);
        out << "4567";  // written after the caller looked: the provider's own look sees 7 bytes
    }
    struct Case {
        std::filesystem::path checked;
        std::uint64_t size;  // 3: what the caller found, 7: the provider's own look
    };
    const Case cases[] = {
        {cache / "Docs" / "a.txt", 3},                // the caller's look at the provider's own copy
        {m_dir / ".Unwanted" / "Docs" / "a.txt", 7},  // another folder's copy: the provider looks itself
        {cache / "docs" / "a.txt", 7},                // another spelling
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.checked.string());
        auto attributes = provider.attributesOfItemWithLocalCopyAtPath("/Docs/a.txt", test.checked, found);
        ASSERT_TRUE(attributes && *attributes);
        EXPECT_EQ((*attributes)->size, test.size);
        EXPECT_EQ((*attributes)->fileType, static_cast<mode_t>(S_IFREG));
        if (test.size == 3) {
            EXPECT_EQ((*attributes)->modificationDate,
                      std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
                          std::chrono::seconds(found.st_mtim.tv_sec) + std::chrono::nanoseconds(found.st_mtim.tv_nsec))));
        }
    }
}
