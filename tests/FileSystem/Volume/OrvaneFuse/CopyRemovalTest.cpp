// The removal of a file's local copy by the late answer of an open's version check, while a save of the
// file is handed to upload: the release that hands the file over comes after the removal asked whether an
// upload of the file runs, and before it decides. The upload engine prepares its upload from the copy
// later: the copy must still be the saved one then.
#include <fcntl.h>

#include "tests/FileSystem/Volume/OrvaneFuse/CloudFSFixture.h"
#include "tests/FileSystem/Volume/OrvaneFuse/VersionCheckFixture.h"
#include "tests/support/WaitFor.h"

namespace {

class CopyRemovalTest : public VersionCheckFixture<CloudFSFixture> {
protected:
    void TearDown() override
    {
        if (m_fuse)
            m_fuse->setBeforeCopyRemovalDecided(nullptr);
        VersionCheckFixture::TearDown();
    }
    // The file listed, read once through an open, and its whole download made its copy.
    void readOnce(const std::string& path, const std::string& contents)
    {
        writeCloudFile(path.substr(1), contents);
        m_cloud->rescan();
        ASSERT_TRUE(m_fuse->contentsOfDirectoryAtPath("/Docs"));
        auto open = m_fuse->openFileAtPath(path, O_RDONLY);
        ASSERT_TRUE(open) << open.error().message;
        std::string buffer(64, '\0');
        auto count = m_fuse->readFileAtPath(path, *open, buffer.data(), buffer.size(), 0);
        m_fuse->releaseFileAtPath(path, *open);
        ASSERT_TRUE(count) << count.error().message;
        ASSERT_EQ(buffer.substr(0, *count), contents);
        ASSERT_TRUE(waitFor([&] { return m_downloaded.downloadedFileAtPath(path).has_value(); }, std::chrono::seconds(20)));
    }
};

}  // namespace

// The user opens a file read a while ago and changed in the cloud since, whose version question the cloud
// answers late, edits it and saves; the save's release comes while the late answer's removal of the old
// copy is being decided. The copy stays the saved file, which the upload then takes (before, the removal
// took it after the release had handed it over, and the upload found no copy in place of the edit).
TEST_F(CopyRemovalTest, ASaveHandedToUploadDuringTheLateVersionAnswerKeepsItsEdit)
{
    const std::string path = "/Docs/saved.txt";
    const std::string before = "old bytes";
    const std::string edit = "EDITED";
    const std::string saved = edit + before.substr(edit.size());
    readOnce(path, before);
    ASSERT_FALSE(HasFatalFailure());
    const auto storedEntryId = m_storage->itemAtPath(path, MetadataUsageContext::other)->entryID();

    // Closed a while and changed in the cloud: the open asks for the version, which comes late; the
    // open goes on with the copy and the user edits it.
    m_syncClockSkewSeconds += 60;
    writeCloudFile(path.substr(1), "the cloud's newer and longer bytes");
    m_cloud->rescan();
    m_cloud->addFault({.method = "POST", .path = "/rest/public/1.0/fsi", .hold = true});
    auto writing = m_fuse->openFileAtPath(path, O_RDWR);
    ASSERT_TRUE(writing) << writing.error().message;
    ASSERT_TRUE(m_fuse->writeFileAtPath(path, *writing, edit.data(), edit.size(), 0));

    // The save's release, which hands the file to upload, comes once the removal asked about uploads.
    std::atomic<bool> released{false};
    m_fuse->setBeforeCopyRemovalDecided([&](const std::string& removed) {
        if (removed == path && !released.exchange(true))
            m_fuse->releaseFileAtPath(path, *writing);
    });
    m_cloud->clearFaults();
    m_cloud->releaseHeldRequests();
    ASSERT_TRUE(waitFor([&] { return answeredLate(path); }, std::chrono::seconds(20)));
    m_fuse->setBeforeCopyRemovalDecided(nullptr);
    if (!released.exchange(true)) {
        m_fuse->releaseFileAtPath(path, *writing);
        FAIL() << "the late answer decided on no removal";
    }

    const auto uploads = m_uploading->uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].path, path);
    EXPECT_EQ(uploads[0].replacedEntryId, std::optional<std::string>(storedEntryId));
    // What the engine's preparation reads now.
    std::ifstream prepared(uploads[0].localPath, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(prepared), {}), saved);
    // The copy and the store stay the saved file's until its upload tells of its version.
    EXPECT_EQ(m_storage->itemAtPath(path, MetadataUsageContext::other)->entryID(), storedEntryId);
    auto reading = m_fuse->openFileAtPath(path, O_RDONLY);
    ASSERT_TRUE(reading) << reading.error().message;
    std::string buffer(64, '\0');
    auto count = m_fuse->readFileAtPath(path, *reading, buffer.data(), buffer.size(), 0);
    m_fuse->releaseFileAtPath(path, *reading);
    ASSERT_TRUE(count) << count.error().message;
    EXPECT_EQ(buffer.substr(0, *count), saved);
    m_uploading->finish(path);
}

