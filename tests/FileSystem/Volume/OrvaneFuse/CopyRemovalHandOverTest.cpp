// Each removal or replacement of a file's local copy (the late answer of an open's version check, the read
// cache's drop for lack of space, a finished download put in place of the copy) against a save of the
// file at each point of the release that hands it to upload: done before the removal starts, under way
// when it starts and ended before it decides, begun after it asked the upload engine, or after it
// decided. The upload engine prepares its upload from the copy later: the copy must be the saved one then.
#include <fcntl.h>

#include <future>

#include "tests/FileSystem/Volume/OrvaneFuse/CloudFSFixture.h"
#include "tests/FileSystem/Volume/OrvaneFuse/VersionCheckFixture.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace std::chrono_literals;

enum class Removal {
    lateVersionAnswer,    // the cloud told of a newer version after the open went on
    readCacheDrop,        // the read cache gives up copies for lack of space
    downloadReplacement,  // a whole download of the cloud's version ends
};

enum class SavePoint {
    beforeRemoval,     // the release handed the file over before the removal began
    underWayAtStart,   // the release's hand-over had begun and ends after the engine was asked
    afterEngineAsked,  // the whole release comes after the removal asked the upload engine
    afterDecision,     // the release comes after the removal decided
};

struct Case {
    const char* name;
    Removal removal;
    SavePoint save;
};

std::string handOverCaseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }
void PrintTo(const Case& test, std::ostream* out) { *out << test.name; }

// Longer than any step here takes on a loaded machine; a wait that ends by it has failed.
constexpr auto kStepWait = 30s;

class CopyRemovalHandOverTest : public VersionCheckFixture<CloudFSFixture>, public testing::WithParamInterface<Case> {
protected:
    static constexpr const char* kPath = "/Docs/saved.txt";

    void TearDown() override
    {
        if (m_fuse)
            m_fuse->setBeforeCopyRemovalDecided(nullptr);
        if (m_uploading)
            m_uploading->setBeforeUpload(nullptr);
        openGate();
        if (m_release.valid())
            (void)m_release.wait_for(kStepWait);
        release();
        VersionCheckFixture::TearDown();
    }
    // The file listed, read once through an open, and its whole download made its copy.
    void readOnce(const std::string& contents)
    {
        writeCloudFile(std::string(kPath).substr(1), contents);
        m_cloud->rescan();
        ASSERT_TRUE(m_fuse->contentsOfDirectoryAtPath("/Docs"));
        EXPECT_EQ(readThroughOpen(), contents);
        ASSERT_TRUE(waitFor([&] { return m_downloaded.downloadedFileAtPath(kPath).has_value(); }, kStepWait));
    }
    std::string readThroughOpen()
    {
        auto reading = m_fuse->openFileAtPath(kPath, O_RDONLY);
        if (!reading)
            return "<open failed: " + reading.error().message + ">";
        std::string buffer(64, '\0');
        auto count = m_fuse->readFileAtPath(kPath, *reading, buffer.data(), buffer.size(), 0);
        m_fuse->releaseFileAtPath(kPath, *reading);
        return count ? buffer.substr(0, *count) : "<read failed: " + count.error().message + ">";
    }
    // The save's release, once.
    void release()
    {
        if (m_writing && !m_released.exchange(true))
            m_fuse->releaseFileAtPath(kPath, *m_writing);
    }
    // The release held at the engine goes on (by the removal's decision, or after the removal at the latest).
    void openGate()
    {
        std::call_once(m_gateOpened, [this] { m_gate.set_value(); });
    }
    // The removal the case names, on this thread.
    void remove()
    {
        switch (GetParam().removal) {
        case Removal::lateVersionAnswer:
            m_cloud->clearFaults();
            m_cloud->releaseHeldRequests();
            ASSERT_TRUE(waitFor([&] { return answeredLate(kPath); }, kStepWait));
            break;
        case Removal::readCacheDrop:
            (void)m_readPath.chunkCacheSpace->makeRoomForDownload();
            break;
        case Removal::downloadReplacement: {
            const std::string downloaded = "the download's bytes";
            const auto date = std::chrono::system_clock::time_point(std::chrono::seconds(1'600'000'000));
            auto info = [&](download::DownloadStatus status) {
                return download::DownloadInfo{"/docs/saved.txt:E-download", std::nullopt, "E-download", kPath,
                                              download::Attributes(static_cast<std::int64_t>(downloaded.size()), date), status};
            };
            auto& storage = *m_readPath.downloadedFilesStorage;
            ASSERT_TRUE(storage.prepareStorage(info({download::DownloadStatus::InProgress{0}})));
            ASSERT_TRUE(storage.save(downloaded, info({download::DownloadStatus::InProgress{downloaded.size()}})));
            // Kept out of the cache while the copy is in use (EBUSY), as every case here expects.
            (void)storage.updateStorage(info({download::DownloadStatus::Succeeded{}}));
            break;
        }
        }
    }

    std::optional<OrvaneFuse::UserData> m_writing;  // the save's open
    std::atomic<bool> m_released{false};
    std::atomic<bool> m_held{false};   // the release waits at the engine
    std::atomic<bool> m_asked{false};  // the removal asked the upload engine, and the save went on then
    std::promise<void> m_gate;
    std::once_flag m_gateOpened;
    std::future<void> m_release;  // the release held at the engine, on its own thread
};

}  // namespace

// The user edits and saves a file the drive keeps a copy of while the copy is removed or replaced: the
// save's edit is what the upload takes, and the copy stays the edit while the upload needs it. Before,
// a release whose hand-over was under way when the removal began and ended before it decided lost its
// edit to the removal (the upload's copy gone, or the download's bytes in its place).
TEST_P(CopyRemovalHandOverTest, TheSavedEditIsWhatTheUploadTakes)
{
    const auto test = GetParam();
    const std::string before = "old bytes";
    const std::string edit = "EDITED";
    const std::string saved = edit + before.substr(edit.size());
    readOnce(before);
    ASSERT_FALSE(HasFatalFailure());

    if (test.removal == Removal::lateVersionAnswer) {
        // Closed a while and changed in the cloud: the open asks for the version, which comes late.
        m_syncClockSkewSeconds += 60;
        writeCloudFile(std::string(kPath).substr(1), "the cloud's newer and longer bytes");
        m_cloud->rescan();
        m_cloud->addFault({.method = "POST", .path = "/rest/public/1.0/fsi", .hold = true});
    }
    auto writing = m_fuse->openFileAtPath(kPath, O_RDWR);
    ASSERT_TRUE(writing) << writing.error().message;
    m_writing = *writing;
    ASSERT_TRUE(m_fuse->writeFileAtPath(kPath, *m_writing, edit.data(), edit.size(), 0));

    switch (test.save) {
    case SavePoint::beforeRemoval:
        release();
        break;
    case SavePoint::underWayAtStart: {
        // The release has begun its hand-over and waits at the upload engine until the removal asked it.
        auto gate = m_gate.get_future().share();
        m_uploading->setBeforeUpload([this, gate](const std::string& uploaded) {
            if (uploaded != kPath)
                return;
            m_held = true;
            (void)gate.wait_for(kStepWait);
        });
        m_release = std::async(std::launch::async, [this] { release(); });
        ASSERT_TRUE(waitFor([&] { return m_held.load(); }, kStepWait));
        m_fuse->setBeforeCopyRemovalDecided([this](const std::string& removed) {
            if (removed != kPath)
                return;
            m_asked = true;
            openGate();
            (void)m_release.wait_for(kStepWait);
        });
        break;
    }
    case SavePoint::afterEngineAsked:
        m_fuse->setBeforeCopyRemovalDecided([this](const std::string& removed) {
            if (removed != kPath)
                return;
            m_asked = true;
            release();
        });
        break;
    case SavePoint::afterDecision:
        break;
    }

    remove();
    m_fuse->setBeforeCopyRemovalDecided(nullptr);
    openGate();
    if (m_release.valid()) {
        ASSERT_EQ(m_release.wait_for(kStepWait), std::future_status::ready);
    }
    m_uploading->setBeforeUpload(nullptr);
    release();
    ASSERT_FALSE(HasFatalFailure());
    // The late answer and the download decide under the file system's lock whatever the read cache's own
    // checks would have said: the save met them where the case puts it.
    const bool mid = test.save == SavePoint::underWayAtStart || test.save == SavePoint::afterEngineAsked;
    if (mid && test.removal != Removal::readCacheDrop) {
        EXPECT_TRUE(m_asked.load()) << "the removal never asked the upload engine while the save went on";
    }

    const auto uploads = m_uploading->uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].path, kPath);
    // What the engine's preparation reads now, and what the drive shows.
    std::ifstream prepared(uploads[0].localPath, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(prepared), {}), saved);
    EXPECT_EQ(readThroughOpen(), saved);
    m_uploading->finish(kPath);
}

const Case kCases[] = {
    {"LateVersionAnswer_SaveHandedOverBefore", Removal::lateVersionAnswer, SavePoint::beforeRemoval},
    {"LateVersionAnswer_HandOverUnderWayAtItsStart", Removal::lateVersionAnswer, SavePoint::underWayAtStart},
    {"LateVersionAnswer_SaveAfterTheEngineWasAsked", Removal::lateVersionAnswer, SavePoint::afterEngineAsked},
    {"LateVersionAnswer_SaveAfterTheDecision", Removal::lateVersionAnswer, SavePoint::afterDecision},
    {"ReadCacheDrop_SaveHandedOverBefore", Removal::readCacheDrop, SavePoint::beforeRemoval},
    {"ReadCacheDrop_HandOverUnderWayAtItsStart", Removal::readCacheDrop, SavePoint::underWayAtStart},
    {"ReadCacheDrop_SaveAfterTheEngineWasAsked", Removal::readCacheDrop, SavePoint::afterEngineAsked},
    {"ReadCacheDrop_SaveAfterTheDecision", Removal::readCacheDrop, SavePoint::afterDecision},
    {"DownloadReplacement_SaveHandedOverBefore", Removal::downloadReplacement, SavePoint::beforeRemoval},
    {"DownloadReplacement_HandOverUnderWayAtItsStart", Removal::downloadReplacement, SavePoint::underWayAtStart},
    {"DownloadReplacement_SaveAfterTheEngineWasAsked", Removal::downloadReplacement, SavePoint::afterEngineAsked},
    {"DownloadReplacement_SaveAfterTheDecision", Removal::downloadReplacement, SavePoint::afterDecision},
};

INSTANTIATE_TEST_SUITE_P(EachRemovalAtEachPointOfTheSave, CopyRemovalHandOverTest, testing::ValuesIn(kCases), handOverCaseName);
