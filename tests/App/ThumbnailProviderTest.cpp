// The file lists' thumbnail provider: icons cost nothing; an image's preview comes from its local copy
// (a real PNG read with Qt), is held in memory and answered at once the next time; without a local copy
// the service's rendition is downloaded from the fake cloud over TLS with the drive's token, and a saved
// drive makes the next download build its loader again. Paths never leave the origin's folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QImage>

#include <atomic>
#include <future>
#include <mutex>

#include "App/Thumbnails/DKThumbnailProviderFactory.h"
#include "Components/UIKit/Thumbnails/MimeType.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/Models/Drive.h"
#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"
#include "Modules/Networking/APIClient/BackendProvider/DKDrivesServiceSavedDriveEvent.h"
#include "Modules/Networking/ImageLoading/ImageLoader.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Paths/HomeFolder.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "tests/Services/DrivesService/DrivesTestSupport.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/FakeCloud/TestCertificate.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;

namespace {

// Both parts may be empty: that is how "no picture, and nothing to report" arrives.
struct Answer {
    std::optional<ThumbnailImage> image;
    std::optional<Error> error;
};

// Collects the completions of one request, in order.
class Answers {
public:
    // The completion keeps a pointer to this object, so a test has to wait for the answers it
    // expects before the object goes out of scope. The lock is needed because answers can come
    // from a queue's thread while the test reads.
    DKThumbnailProvider::Completion completion()
    {
        return [this](std::optional<ThumbnailImage> image, std::optional<Error> error) {
            std::lock_guard lock(m_mutex);
            m_answers.push_back({std::move(image), std::move(error)});
        };
    }
    // Returns a copy of everything collected so far, which may be more than asked for. The outcome
    // of the wait is not looked at here, so callers assert the size before they index. The leading
    // :: reaches the free function that this method's name hides.
    std::vector<Answer> waitFor(std::size_t count)
    {
        ::waitFor([&] {
            std::lock_guard lock(m_mutex);
            return m_answers.size() >= count;
        });
        std::lock_guard lock(m_mutex);
        return m_answers;
    }
    // Does not wait: with the work queue held, it tells what was answered during the call itself.
    std::size_t count()
    {
        std::lock_guard lock(m_mutex);
        return m_answers.size();
    }

private:
    std::mutex m_mutex;
    std::vector<Answer> m_answers;
};

// Bytes that Qt cannot read leave a null image of size 0x0, so a size comparison fails instead of
// crashing.
QImage decoded(const ThumbnailImage& image)
{
    QImage result;
    result.loadFromData(image.encoded.data(), static_cast<int>(image.encoded.size()));
    return result;
}

// The fake cloud's rendition is a line of text, not a picture, so its bytes can be compared as a
// string.
std::string text(const ThumbnailImage& image) { return std::string(image.encoded.begin(), image.encoded.end()); }

class ThumbnailProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before any cache folder is asked for, so the drive's data lands in the temporary
        // folder and not in the user's own.
        setenv("XDG_DATA_HOME", (m_folder / "data").c_str(), 1);
        std::filesystem::create_directories(m_folder / "cloud/Photos");
        auto certificate = fakecloud::makeTestCertificate(m_folder / "certs", "cloud", {"localhost"}, {"127.0.0.1"});
        ASSERT_TRUE(certificate) << certificate.error();
        m_certificate = certificate->certificateFile;
        fakecloud::Options options;
        options.root = m_folder / "cloud";
        options.certificateFile = certificate->certificateFile;
        options.privateKeyFile = certificate->privateKeyFile;
        options.requireAuthorization = true;
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        ASSERT_TRUE(picture.save(QString::fromStdString((m_folder / "cloud/Photos/cat.png").string()), "PNG"));
        auto cloud = fakecloud::FakeCloud::start(options);
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        m_cloud->addUser("jo", "pw");
        m_token = m_cloud->issueAccessToken("jo");

        // The domain carries the port the cloud is listening on, so the drive can only be made
        // once the cloud has started.
        m_drive = Drive::make("Demo", "UUID-T1", (m_folder / "mount").string(), "", "jo",
                              "127.0.0.1:" + std::to_string(m_cloud->port()), "", "device-1", "/", 7);
        m_workingDirectory = std::make_shared<OrvaneDriveWorkingDirectory>();
        m_dispatcher = OVListenersDispatcher::create();
        auto transport = ImageLoader::sessionTransport(m_certificate);
        // The count goes up on each call, even one that ends without a loader, so the tests see
        // every attempt to build. The same certificate file the server uses is given to the
        // transport.
        auto builder = [this, transport](const std::shared_ptr<const Drive>& drive) -> std::shared_ptr<DKRemoteThumbnailLoader> {
            ++m_loadersBuilt;
            auto folder = m_workingDirectory->cacheFolderDirectory(drive->driveName, drive->driveUUID, HomeFolder::loginName());
            if (!folder)
                return nullptr;
            // Only the remote loader keeps its image loader, as in the application.
            return std::make_shared<DKRemoteThumbnailLoader>(std::make_shared<ImageLoader>(*folder, transport), drive, m_token);
        };
        // The work queue is the fixture's own so that a test can hold it; completions get a second
        // serial queue and are not stuck behind the work.
        m_provider = DKThumbnailProvider::create(m_workingDirectory, builder, DKThumbnailProviderFactory::previewOfFileAtPath,
                                                 m_dispatcher, m_thumbnailsQueue,
                                                 DispatchQueue::createSerial("test.thumbnails.callbacks"));
    }
    void TearDown() override { unsetenv("XDG_DATA_HOME"); }

    // Holds the provider's work queue until the returned gate is opened, so that what a call answers on
    // the calling thread can be told apart from what its queued work answers later.
    std::shared_ptr<std::promise<void>> holdThumbnailsQueue()
    {
        // The queued job holds only the future. If a test ends early without opening the gate, the
        // destroyed promise makes the future ready and the wait ends, so the queue does not hang.
        auto gate = std::make_shared<std::promise<void>>();
        m_thumbnailsQueue->async([opened = gate->get_future().share()] { opened.wait(); });
        return gate;
    }

    // The name and UUID must equal those of m_drive: only then is this the folder the provider
    // looks in and the loader writes to.
    std::filesystem::path cacheFolder() const
    {
        return *m_workingDirectory->cacheFolderDirectory("Demo", "UUID-T1", HomeFolder::loginName());
    }

    TemporaryFolder m_folder{"orvane-thumbs"};
    std::filesystem::path m_certificate;
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    std::string m_token;
    std::shared_ptr<Drive> m_drive;
    std::shared_ptr<OrvaneDriveWorkingDirectory> m_workingDirectory;
    std::shared_ptr<OVListenersDispatcher> m_dispatcher;
    // Serial, so one waiting job holds back everything queued after it; holdThumbnailsQueue
    // depends on this.
    std::shared_ptr<DispatchQueue> m_thumbnailsQueue = DispatchQueue::createSerial("test.thumbnails");
    std::atomic<int> m_loadersBuilt{0};
    // Declared last and so released first, while the members its builder reaches through the
    // fixture still exist.
    std::shared_ptr<DKThumbnailProvider> m_provider;
};

}  // namespace

TEST_F(ThumbnailProviderTest, OnlyImagesPreviewAndEveryOtherKindIsItsIconWithoutWork)
{
    // `kind` is what the caller passes and `shownKind` what the thumbnail must report; they differ
    // where the trailing slash overrules the caller, as with "/Docs/" and 7, shown as 22.
    struct Case {
        std::string path;
        int kind;
        bool preview;
        std::string extension;
        int shownKind;
    };
    const std::vector<Case> cases = {
        {"/Docs/report.pdf", 0, false, "pdf", 0},
        {"/Docs/notes.txt", 6, false, "txt", 6},
        {"/Docs/", 22, false, "", 22},
        {"/Docs/", 7, false, "", 22},   // a folder path is a folder whatever the kind
        {"/Docs/", 0, false, "", 22},
        {"/Photos/cat.png", 7, true, "png", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " kind " + std::to_string(c.kind));
        auto thumbnail = m_provider->thumbnail(c.path, "1", m_drive, TransferOrigin::online(), c.kind);
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(thumbnail->fileExtension(), c.extension);
        EXPECT_EQ(thumbnail->fileMimeType(), c.shownKind);
    }
    // This covers the image too: creating its thumbnail, without asking for the picture, builds no
    // loader.
    EXPECT_EQ(m_loadersBuilt.load(), 0);
    EXPECT_TRUE(m_cloud->requestsTo("/opendocument.do").empty());
}

TEST_F(ThumbnailProviderTest, LocalCopyIsPreviewedScaledThenAnsweredFromMemoryAtOnceAndDroppedWhenGone)
{
    // The local copy sits under the cache folder at the same relative path as in the drive:
    // "/Photos/sunset.png" is Photos/sunset.png there.
    auto local = cacheFolder() / "Photos";
    std::filesystem::create_directories(local);
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString((local / "sunset.png").string()), "PNG"));

    Answers first;
    // No entry id is given, so nothing could be downloaded and the picture can only come from the
    // local file.
    m_provider->thumbnailForFile("/Photos/sunset.png", std::nullopt, m_drive, DKThumbnailProvider::kOriginCacheFolder,
                                 100, 100, first.completion());
    auto answers = first.waitFor(1);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0].image);
    // 400x200 has to fit 100x100 with its proportions kept: the width needs a factor of 1/4, which
    // makes the height 50.
    EXPECT_EQ(decoded(*answers[0].image).size(), QSize(100, 50));

    // The cached picture is answered on the calling thread before the fresh one.
    Answers second;
    // With the queue held, the one answer counted after the call can only come from memory; the
    // fresh one follows once the gate opens.
    auto gate = holdThumbnailsQueue();
    m_provider->thumbnailForFile("/Photos/sunset.png", std::nullopt, m_drive, DKThumbnailProvider::kOriginCacheFolder,
                                 100, 100, second.completion());
    EXPECT_EQ(second.count(), 1u);
    gate->set_value();
    answers = second.waitFor(2);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[0].image && answers[1].image);

    // Gone locally and no entry id: no picture, and the cached one is dropped.
    std::filesystem::remove(local / "sunset.png");
    Answers third;
    // The memory is not checked against the disk during the call: the deleted file's picture still
    // comes first, and the queued work then answers with none and forgets it.
    gate = holdThumbnailsQueue();
    m_provider->thumbnailForFile("/Photos/sunset.png", std::nullopt, m_drive, DKThumbnailProvider::kOriginCacheFolder,
                                 100, 100, third.completion());
    EXPECT_EQ(third.count(), 1u);  // still cached at the call
    gate->set_value();
    answers = third.waitFor(2);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[1].image);
    Answers fourth;
    gate = holdThumbnailsQueue();
    m_provider->thumbnailForFile("/Photos/sunset.png", std::nullopt, m_drive, DKThumbnailProvider::kOriginCacheFolder,
                                 100, 100, fourth.completion());
    // Nothing during the call proves that the third request dropped the picture; the empty answer
    // comes only from the queued work.
    EXPECT_EQ(fourth.count(), 0u);
    gate->set_value();
    answers = fourth.waitFor(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].image);
    EXPECT_TRUE(m_cloud->requestsTo("/opendocument.do").empty());
}

TEST_F(ThumbnailProviderTest, WithoutALocalCopyTheRenditionIsDownloadedWithTheTokenAndASavedDriveBuildsANewLoader)
{
    auto entryId = m_cloud->entryIdOf("/Photos/cat.png");
    ASSERT_TRUE(entryId);
    Answers downloaded;
    // cat.png exists only in the cloud's folder, not in the drive's cache folder, so the provider
    // has to turn to the service.
    m_provider->thumbnailForFile("/Photos/cat.png", *entryId, m_drive, DKThumbnailProvider::kOriginCacheFolder, 120,
                                 80, downloaded.completion());
    auto answers = downloaded.waitFor(1);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0].image);
    // The text repeats the entry and the box the cloud was asked for, so it shows that 120 and 80
    // arrived unchanged.
    EXPECT_EQ(text(*answers[0].image), "RENDITION " + *entryId + " 120x80\n");
    auto requests = m_cloud->requestsTo("/opendocument.do", "GET");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target,
              "/opendocument.do?entryId=" + *entryId + "&thumbNail=1&w=120&h=80&type=proportional");
    EXPECT_EQ(requests[0].header("Authorization"), "OAUTH oauth_token=" + m_token + ",oauth_version=2.0");
    // The rendition is kept in the drive's cache folder, private to the user.
    auto cached = cacheFolder() / ImageLoader::kCacheNamespace;
    ASSERT_TRUE(std::filesystem::is_directory(cached));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(cached)) {
        struct stat info {};
        ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
        // The mask drops the file type bits of st_mode and leaves the permissions: read and write
        // for the owner, nothing for others.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        ++files;
    }
    // Exactly one file also means that no temporary or companion file was left beside the
    // rendition.
    EXPECT_EQ(files, 1);
    EXPECT_EQ(m_loadersBuilt.load(), 1);

    // The loader is kept per drive until the drive is saved again.
    Answers again;
    m_provider->thumbnailForFile("/Photos/cat.png", *entryId, m_drive, DKThumbnailProvider::kOriginCacheFolder, 120, 80,
                                 again.completion());
    // Two answers, as for a local copy: the picture held in memory, then the one from the queued
    // work.
    ASSERT_GE(again.waitFor(2).size(), 2u);
    EXPECT_EQ(m_loadersBuilt.load(), 1);
    Account account;
    account.drive = m_drive;
    // Fired on the dispatcher the provider was created with; the event names the saved drive
    // through the account.
    m_dispatcher->fireEvent(std::make_shared<DKDrivesServiceSavedDriveEvent>(account));
    // Asked again until the count moves from 1 to 2, so the test does not depend on the event
    // having been handled when fireEvent returns.
    ASSERT_TRUE(waitFor([&] {
        Answers afterSave;
        m_provider->thumbnailForFile("/Photos/cat.png", *entryId, m_drive, DKThumbnailProvider::kOriginCacheFolder, 120,
                                     80, afterSave.completion());
        // Each round waits for its own two answers, because their completions point at the local
        // object that ends with the round.
        afterSave.waitFor(2);
        return m_loadersBuilt.load() == 2;
    }));

    // An entry the service does not hold: no picture, no error for the list, nothing cached.
    Answers missing;
    // Nothing is in memory for this path, so a single answer is expected, unlike the two for
    // cat.png.
    m_provider->thumbnailForFile("/Photos/dog.png", "no-such-entry", m_drive, DKThumbnailProvider::kOriginCacheFolder,
                                 120, 80, missing.completion());
    answers = missing.waitFor(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].image);
    EXPECT_FALSE(answers[0].error);
}

TEST_F(ThumbnailProviderTest, PathsAndOriginsWithoutAFolderAskNothing)
{
    // In the second path the first ".." only undoes Photos and the next one climbs above the
    // folder. "/" names the folder itself, not a file. The last path is an ordinary one, so only
    // its origin can be the reason for refusal.
    const std::vector<std::pair<std::string, int>> refused = {
        {"/../../etc/passwd", DKThumbnailProvider::kOriginCacheFolder},
        {"/Photos/../../x.png", DKThumbnailProvider::kOriginSyncFolder},
        {"/", DKThumbnailProvider::kOriginCacheFolder},
        {"/Photos/cat.png", 2},
    };
    for (const auto& [path, origin] : refused) {
        SCOPED_TRACE(path + " origin " + std::to_string(origin));
        Answers answer;
        // An entry id is given, so a download could be tried; the zero counts below show that the
        // refusal comes before the loader and the service.
        m_provider->thumbnailForFile(path, "1", m_drive, origin, 64, 64, answer.completion());
        // A refused request is still answered: a caller waiting for its completion is not left
        // hanging.
        auto answers = answer.waitFor(1);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_FALSE(answers[0].image);
    }
    EXPECT_EQ(m_loadersBuilt.load(), 0);
    EXPECT_TRUE(m_cloud->requestsTo("/opendocument.do").empty());
}

TEST(DKRemoteThumbnailLoader, AddressTable)
{
    auto drive = Drive::make("Demo", "U", "/m", "", "jo", "acme.example.test", "", "d", "/", 7);
    struct Case {
        std::string domain;
        std::string entryId;
        // Fractions are cut off, not rounded: 120.7 by 80.2 is asked for as w=120 and h=80.
        double width, height;
        bool crop;
        std::optional<std::string> url;
    };
    // With both sides 0 the thumbNail, w and h parts are left out; with 10 by 0 they stay, as h=0.
    // Crop gives type=proportional, otherwise type=center. The entry id is percent-encoded, so
    // "a&b=c d" cannot add parameters. A domain with a path, a user part, a port that is no
    // number, or no text at all yields no address.
    const std::vector<Case> cases = {
        {"acme.example.test", "E1", 120.7, 80.2, true,
         "https://acme.example.test/opendocument.do?entryId=E1&thumbNail=1&w=120&h=80&type=proportional"},
        {"acme.example.test", "E1", 0, 0, false, "https://acme.example.test/opendocument.do?entryId=E1&type=center"},
        {"127.0.0.1:8443", "a&b=c d", 10, 0, false,
         "https://127.0.0.1:8443/opendocument.do?entryId=a%26b%3Dc%20d&thumbNail=1&w=10&h=0&type=center"},
        {"evil.test/steal?x=", "E1", 10, 10, true, std::nullopt},
        {"user@evil.test", "E1", 10, 10, true, std::nullopt},
        {"acme.test:80x", "E1", 10, 10, true, std::nullopt},
        {"", "E1", 10, 10, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.domain);
        // One drive serves all cases: the address is built from the domain the drive holds at the
        // time of the call.
        drive->domainURLString = c.domain;
        EXPECT_EQ(DKRemoteThumbnailLoader::thumbnailURLForEntryId(c.entryId, *drive, c.width, c.height, c.crop), c.url);
    }
}

TEST(MimeType, TheKindOfAPathComesFromItsExtensionThenItsNameWithoutDots)
{
    // Only the last extension counts, so archive.tar.gz is looked up as "gz". An unknown
    // extension, a dot file and an empty path all end in kUnknown.
    const std::vector<std::pair<std::string, int>> cases = {
        {"/Docs/Report.PDF", 0},          // any letter case
        {"/Docs/report.pdf", 0},
        {"Letter.DocX", 1},
        {"/a/b/budget.xlsm", 2},
        {"/Photos/cat.HEIC", MimeType::kImage},
        {"/Mail/note.eml", 6},            // "email" is a text
        {"/x/archive.tar.gz", 11},        // under "gz" first
        {"/src/Makefile", 10},            // no extension: the name
        {"/src/CMakeLists.txt", 6},       // the extension wins over the name
        {"/x/data.csv", 20},              // the CSV icon's kind
        {"/x/talk.key", 19},
        {"/x/notes.odt", 16},
        {"/x/mystery", MimeType::kUnknown},
        {"/x/mystery.unknownext", MimeType::kUnknown},
        {"/x/.hidden", MimeType::kUnknown},
        {"", MimeType::kUnknown},
    };
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(MimeType::kindOfPath(path), kind) << path;
    EXPECT_EQ(MimeType::kindOfCategory("email"), 6);
    // The same letters do work as an extension: Report.PDF above is kind 0. Letter case is ignored
    // for paths only, so a category has to be passed exactly as it is listed.
    EXPECT_EQ(MimeType::kindOfCategory("PDF"), MimeType::kUnknown);  // categories match exactly
}

// The application's provider as its factory builds it: the drive's token comes from the drives service,
// the rendition from the drive's host through the drive's own image loader, the answer on the main queue;
// a drive whose token cannot be read gets no picture.
TEST_F(ThumbnailProviderTest, TheFactorysProviderDownloadsWithTheDrivesStoredTokenAndAnswersOnTheMainQueue)
{
    DKDrivesService::Collaborators parts;
    parts.driveSettingsStorage = openTestStore(m_folder.path());
    ASSERT_TRUE(parts.driveSettingsStorage);
    parts.pendingDrivesFile = m_folder.path() / "PendingDrives.json";
    auto drives = DKDrivesService::create(parts);
    drives->start();
    // Both callbacks fulfil the promise, so a failed save does not block the test here; it shows
    // later as a missing picture. The plain wait does not run the main queue, so it relies on
    // saveDrive calling back without it.
    std::promise<void> saved;
    // The access token is the one the cloud issued in SetUp; stored under the drive's UUID, it is
    // what the provider has to find for the download to be accepted.
    drives->saveDrive(m_drive, std::make_shared<Token>(Token{m_drive->driveUUID, m_token, m_drive->domainURLString, "r", 7, "wg"}),
                      [&] { saved.set_value(); }, [&](const Error&) { saved.set_value(); });
    saved.get_future().get();
    auto provider = DKThumbnailProviderFactory::thumbnailProviderWithWorkingDirectory(m_workingDirectory, drives, m_dispatcher,
                                                                                       m_certificate);
    auto entryId = m_cloud->entryIdOf("/Photos/cat.png");
    ASSERT_TRUE(entryId);
    // No lock is needed, unlike in Answers: the completion is expected on the main queue, which
    // runUntil runs on this same thread.
    std::optional<Answer> answer;
    bool onMainThread = false;
    provider->thumbnailForFile("/Photos/cat.png", *entryId, m_drive, DKThumbnailProvider::kOriginCacheFolder, 64, 64,
                               [&](std::optional<ThumbnailImage> image, std::optional<Error> error) {
                                   // Noted inside the completion, since the thread can only be
                                   // told there.
                                   onMainThread = MainQueue::isMainThread();
                                   answer = Answer{std::move(image), std::move(error)};
                               });
    ASSERT_TRUE(MainQueue::runUntil([&] { return answer.has_value(); }, std::chrono::seconds(20)));
    ASSERT_TRUE(answer->image);
    EXPECT_EQ(text(*answer->image), "RENDITION " + *entryId + " 64x64\n");
    EXPECT_TRUE(onMainThread);

    // Same host and user, but this UUID was never saved, so the service has no token for it.
    auto unknown = Drive::make("Other", "UUID-T2", (m_folder / "mount2").string(), "", "jo", m_drive->domainURLString, "",
                               "device-1", "/", 7);
    std::optional<Answer> none;
    provider->thumbnailForFile("/Photos/cat.png", *entryId, unknown, DKThumbnailProvider::kOriginCacheFolder, 64, 64,
                               [&](std::optional<ThumbnailImage> image, std::optional<Error> error) {
                                   none = Answer{std::move(image), std::move(error)};
                               });
    ASSERT_TRUE(MainQueue::runUntil([&] { return none.has_value(); }, std::chrono::seconds(20)));
    EXPECT_FALSE(none->image);
    // Still only the first drive's request: without a token the service is not asked at all,
    // rather than asked and refused.
    EXPECT_EQ(m_cloud->requestsTo("/opendocument.do", "GET").size(), 1u);
}
