// The calling program's policies in the cloud file system over the fake cloud: a refused program cannot
// open, a locking program's opens and reads lock the file until its last locking open is released, a
// program that never locks takes no lock, and an unknown caller gets the defaults. The programs' own
// backup and save files are not uploaded, a read of a file another user holds tells the programs that
// want to know, and thumbnail makers are served the service's rendition of a large image.
#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "FileSystem/Metadata/Providers/StorageCallDeadline.h"
#include "FileSystem/Transfers/DKOpenFileStrategyDispatcherFactory.h"
#include "FileSystem/Transfers/DKThumbnailsLoaderFactory.h"
#include "FileSystem/Volume/Applications/DKApplicationPoliciesFactory.h"
#include "tests/FileSystem/Volume/OrvaneFuse/CloudFSFixture.h"

namespace {

class RecordingLocking final : public OrvaneFuseLocking {
public:
    bool isLockingEnabledForPath(const std::string&) override { return true; }
    bool isFileLockedByOtherUserWithPath(const std::string& path) override { return remoteFileLockOwnerWithPath(path).has_value(); }
    std::optional<OVFileLockOwner> remoteFileLockOwnerWithPath(const std::string& path) override
    {
        std::unique_lock lock(m_mutex);
        ++ownerQueries;
        // A stalled service: the engine's answer waits (at most 10 s) until the test lets it go.
        m_answered.wait_for(lock, std::chrono::seconds(10), [this] { return !stalled; });
        auto found = owners.find(path);
        return found == owners.end() ? std::nullopt : std::optional(found->second);
    }
    bool isFileCollaborationActiveWithPath(const std::string& path) override
    {
        std::lock_guard lock(m_mutex);
        return coEdited.contains(path);
    }
    // The engine has the state of the paths setKnown() named, and never waits for them.
    std::optional<OrvaneFuseLockState> knownLockStateWithPath(const std::string& path) override
    {
        std::lock_guard lock(m_mutex);
        if (!known.contains(path))
            return std::nullopt;
        knownAnsweredOn.insert(std::this_thread::get_id());
        auto found = owners.find(path);
        return OrvaneFuseLockState{found == owners.end() ? std::nullopt : std::optional(found->second), coEdited.contains(path)};
    }
    void setKnown(const std::string& path)
    {
        std::lock_guard lock(m_mutex);
        known.insert(path);
    }
    // The threads on which a known state was answered.
    std::set<std::thread::id> knownAnswerThreads()
    {
        std::lock_guard lock(m_mutex);
        return knownAnsweredOn;
    }
    void setOwner(const std::string& path, std::optional<OVFileLockOwner> owner)
    {
        std::lock_guard lock(m_mutex);
        if (owner)
            owners[path] = *owner;
        else
            owners.erase(path);
    }
    void setCoEdited(const std::string& path)
    {
        std::lock_guard lock(m_mutex);
        coEdited.insert(path);
    }
    void lockFileWithPath(const std::string& path) override { record("lock " + path); }
    void unlockFileWithPath(const std::string& path) override { record("unlock " + path); }
    void stall(bool on)
    {
        {
            std::lock_guard lock(m_mutex);
            stalled = on;
        }
        m_answered.notify_all();
    }
    int queries()
    {
        std::lock_guard lock(m_mutex);
        return ownerQueries;
    }
    std::vector<std::string> calls()
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    void record(std::string call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    std::mutex m_mutex;
    std::condition_variable m_answered;
    bool stalled = false;
    int ownerQueries = 0;
    std::vector<std::string> m_calls;
    std::map<std::string, OVFileLockOwner> owners;
    std::set<std::string> coEdited;
    std::set<std::string> known;
    std::set<std::thread::id> knownAnsweredOn;
};

// Every item is wanted: the office programs' temporary files reach the upload decision.
class NothingUnwanted final : public OrvaneFuseValidation {
public:
    bool isUnwantedItem(const std::string&) const override { return false; }
};

// Process ids to programs; an id it does not know is a process that has gone.
class Programs final : public DKApplicationProviderProtocol {
public:
    std::optional<DKApplicationInformation> applicationInformationForPID(pid_t pid) override
    {
        auto found = programs.find(pid);
        if (found == programs.end())
            return std::nullopt;
        auto bundle = bundles.find(pid);
        return DKApplicationInformation::applicationInformationWithName(
            std::filesystem::path(found->second).filename().string(),
            bundle == bundles.end() ? std::nullopt : std::optional(bundle->second), std::nullopt, std::nullopt, found->second);
    }
    std::map<pid_t, std::string> programs = {{10, "/usr/bin/gedit"}, {11, "/usr/lib/firefox-esr/firefox-esr"},
                                             {12, "/usr/libexec/quicklookd"}, {13, "/usr/bin/Vim"},
                                             {20, "/opt/autodesk/AutoCAD"}, {21, "/opt/office/Microsoft Excel"},
                                             {22, "/opt/office/Microsoft Word"}, {23, "/usr/lib/libreoffice/program/soffice.bin"},
                                             {30, "/usr/bin/gdk-pixbuf-thumbnailer"}, {31, "/usr/bin/nautilus"}};
    std::map<pid_t, std::string> bundles = {{20, "com.autodesk.AutoCAD.2024"}, {21, "com.microsoft.Excel"}, {22, "com.microsoft.Word"}};
};

// A move as the routing delegate makes it: the move's checks, then the move when they let it through.
Status moveAsTheHost(OrvaneFuse& fuse, const std::string& source, const std::string& destination)
{
    if (auto blocked = fuse.blockMoveItemAtPath(source, destination))
        return makeUnexpected(*blocked);
    return fuse.moveItemAtPath(source, destination, FuseMoveOptions::none);
}

constexpr pid_t kEditor = 10, kBrowser = 11, kAutoCAD = 20, kExcel = 21, kWord = 22, kLibreOffice = 23, kThumbnailer = 30,
                kFileManager = 31;

class CloudFSApplicationPolicies : public CloudFSFixture {
protected:
    void SetUp() override
    {
        CloudFSFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_fuse->contentsOfDirectoryAtPath("/Docs"));
        m_policed = policed({});
    }
    // What a test adds to the policed cloud file system.
    struct Extra {
        std::shared_ptr<OrvaneFuseValidation> validation;
        std::shared_ptr<DKLockingAlertsManager> lockingAlertsManager;
        std::shared_ptr<DKOpenFileStrategyDispatcher> openFileStrategyDispatcher;
        std::shared_ptr<DKThumbnailsLoader> thumbnailsLoader;
        decltype(OrvaneFuse::Collaborators::lockedMoveAlertHandler) lockedMoveAlertHandler;
    };
    std::shared_ptr<OrvaneFuse> policed(Extra extra)
    {
        return std::make_shared<OrvaneFuse>(OrvaneFuse::Collaborators{
            *m_listing, *m_attributes, *m_storage, *m_manager, m_downloaded, m_cachePath, "owner", "/", &m_container,
            nullptr, m_uploading, m_locking, extra.validation, {}, {}, nullptr, {}, {},
            std::make_shared<Programs>(),
            DKApplicationPoliciesFactory::applicationsPoliciesWithExternalProcessesRestrictedToOpen({"VIM"}),
            [this] { return m_pid.load(); }, m_handles, m_syncTimes, nullptr, extra.lockingAlertsManager,
            extra.openFileStrategyDispatcher, extra.thumbnailsLoader, nullptr, extra.lockedMoveAlertHandler});
    }
    Expected<DKFuseDelegateProtocol::UserData> openAs(pid_t pid, const std::string& path, int mode = O_RDONLY)
    {
        m_pid = pid;
        return m_policed->openFileAtPath(path, mode);
    }

    std::shared_ptr<RecordingLocking> m_locking = std::make_shared<RecordingLocking>();
    std::shared_ptr<OrvaneFuse> m_policed;
    std::atomic<pid_t> m_pid{0};
};

TEST_F(CloudFSApplicationPolicies, RefusedProgramsCannotOpen)
{
    for (pid_t refused : {12, 13}) {
        auto open = openAs(refused, "/Docs/a.txt");
        ASSERT_FALSE(open) << refused;
        EXPECT_EQ(open.error().code, EACCES) << "a refusal the kernel must not take for a missing open: " << refused;
    }
    EXPECT_TRUE(m_locking->calls().empty());
    // Unknown (gone) and known programs open.
    for (pid_t allowed : {10, 11, 99, 0}) {
        auto open = openAs(allowed, "/Docs/a.txt");
        ASSERT_TRUE(open) << allowed;
        m_policed->releaseFileAtPath("/Docs/a.txt", *open);
    }
}

TEST_F(CloudFSApplicationPolicies, ReadOpensLockForLockingProgramsUntilTheLastLockingRelease)
{
    auto browser = openAs(11, "/Docs/a.txt");
    ASSERT_TRUE(browser);
    EXPECT_TRUE(m_locking->calls().empty()) << "a browser locked the file it opened";

    auto editor = openAs(10, "/Docs/a.txt");
    auto unknown = openAs(99, "/Docs/a.txt");  // a process that has gone: the defaults, it locks
    ASSERT_TRUE(editor && unknown);
    EXPECT_EQ(m_locking->calls(), (std::vector<std::string>{"lock /Docs/a.txt", "lock /Docs/a.txt"}));

    m_policed->releaseFileAtPath("/Docs/a.txt", *browser);
    m_policed->releaseFileAtPath("/Docs/a.txt", *editor);
    EXPECT_EQ(m_locking->calls().size(), 2u) << "unlocked while a locking open remains";
    m_policed->releaseFileAtPath("/Docs/a.txt", *unknown);
    EXPECT_EQ(m_locking->calls().back(), "unlock /Docs/a.txt");
}

// A file opened by a program that does not lock is locked when a locking program reads through that open.
TEST_F(CloudFSApplicationPolicies, AReadByALockingProgramLocksWhatTheOpenerDidNot)
{
    auto open = openAs(11, "/Docs/b.txt");
    ASSERT_TRUE(open);
    char buffer[16];
    m_pid = 11;
    ASSERT_TRUE(m_policed->readFileAtPath("/Docs/b.txt", *open, buffer, sizeof(buffer), 0));
    EXPECT_TRUE(m_locking->calls().empty());
    m_pid = 10;
    auto count = m_policed->readFileAtPath("/Docs/b.txt", *open, buffer, sizeof(buffer), 0);
    ASSERT_TRUE(count);
    EXPECT_EQ(std::string(buffer, *count), "second");
    ASSERT_TRUE(m_policed->readFileAtPath("/Docs/b.txt", *open, buffer, sizeof(buffer), 0));
    EXPECT_EQ(m_locking->calls(), (std::vector<std::string>{"lock /Docs/b.txt"})) << "one lock per open";
    m_policed->releaseFileAtPath("/Docs/b.txt", *open);
    EXPECT_EQ(m_locking->calls().back(), "unlock /Docs/b.txt");
}

// Created or written files of the office programs and AutoCAD that are their own backup, temporary or
// save files stay local; everything else goes to upload at its release.
TEST_F(CloudFSApplicationPolicies, TheProgramsOwnBackupAndSaveFilesAreNotUploaded)
{
    writeCloudFile("Docs/Book.xls", "v1");
    writeCloudFile("Docs/Other.xls", "v1");
    writeCloudFile("Docs/Caps.XLS", "v1");
    m_cloud->rescan();
    m_listing->clearCacheForPath("/Docs");  // listed before the files were added
    ASSERT_TRUE(m_fuse->contentsOfDirectoryAtPath("/Docs"));
    auto fuse = policed({.validation = std::make_shared<NothingUnwanted>()});
    struct Case {
        pid_t pid;
        const char* path;
        bool create;             // a new file; otherwise a cloud file opened for writing
        bool keepCloudDate;      // the local copy keeps the stored item's modification time
        bool uploaded;
        pid_t closer = 0;        // another program writes and closes the open (0: the opener)
    };
    const Case cases[] = {
        {kAutoCAD, "/Docs/plan.bak", true, false, false},
        {kAutoCAD, "/Docs/plan.dwg", true, false, true},
        {kEditor, "/Docs/notes.bak", true, false, true},
        {kExcel, "/Docs/0A1B2C3D", true, false, false},
        {kExcel, "/Docs/9f8e7d6c", true, false, true},
        {kEditor, "/Docs/1A2B3C4D", true, false, true},
        {kExcel, "/Docs/Book.xls", false, true, false},
        {kExcel, "/Docs/Other.xls", false, false, true},
        {kExcel, "/Docs/Caps.XLS", false, true, true},
        {kWord, "/Docs/~WRL0001.tmp", true, false, false},
        {kLibreOffice, "/Docs/lu1234.tmp", true, false, false},
        {kExcel, "/Docs/sheet.tmp", true, false, true},
        {kEditor, "/Docs/draft.tmp", true, false, true},
        // The program that closes the file decides, whoever opened it.
        {kEditor, "/Docs/handed.bak", true, false, false, kAutoCAD},
        {kAutoCAD, "/Docs/given.bak", true, false, true, kEditor},
    };
    for (const auto& c : cases) {
        m_pid = c.pid;
        auto open = c.create ? fuse->createFileAtPath(c.path, {}, O_CREAT | O_RDWR) : fuse->openFileAtPath(c.path, O_RDWR);
        ASSERT_TRUE(open) << c.path << ": " << open.error().message;
        if (c.closer)
            m_pid = c.closer;
        ASSERT_TRUE(fuse->writeFileAtPath(c.path, *open, "changed", 7, 0)) << c.path;
        if (c.keepCloudDate) {
            auto item = m_storage->itemAtPath(c.path, MetadataUsageContext::other);
            ASSERT_TRUE(item && item->modificationDate()) << c.path;
            const long long milliseconds = std::llround(*item->modificationDate() * 1000);
            struct timespec times[2];
            times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(milliseconds / 1000);
            times[0].tv_nsec = times[1].tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000;
            auto local = fuse->localCacheFolderPathFor(c.path);
            ASSERT_TRUE(local);
            ASSERT_EQ(::utimensat(AT_FDCWD, local->c_str(), times, 0), 0) << c.path;
        }
        ASSERT_TRUE(fuse->flushFileAtPath(c.path, *open)) << c.path;  // the close, by the program
        m_pid = c.closer;  // the release comes from no process (the opener decides) or from the closer
        fuse->releaseFileAtPath(c.path, *open);
        auto uploads = m_uploading->uploads();
        bool uploaded = std::any_of(uploads.begin(), uploads.end(), [&](const auto& upload) { return upload.path == c.path; });
        EXPECT_EQ(uploaded, c.uploaded) << c.path << " by " << c.pid;
        if (!c.uploaded) {
            EXPECT_FALSE(m_uploading->notes().contains(c.path)) << c.path << ": a restart would upload it";
        }
    }
}

// A read of a file another user holds, or that is edited together, by a program that locks: no lock; the
// locked-file alert for a program that wants the read-only warning, once per open after the file was
// closed for a while; nothing for a program that never locks.
TEST_F(CloudFSApplicationPolicies, AReadOfAFileInOtherHandsTellsTheProgramsThatWantToKnow)
{
    std::vector<std::string> shown;
    std::mutex shownMutex;
    auto alerts = std::make_shared<DKLockingAlertsManager>(
        [&](const std::string& path, const std::optional<OVFileLockOwner>& owner, bool collaborationActive) {
            std::lock_guard lock(shownMutex);
            shown.push_back(path + (owner ? " by " + owner->firstName : "") + (collaborationActive ? " co-edited" : ""));
        });
    auto fuse = policed({.lockingAlertsManager = alerts});
    auto shownSoFar = [&] {
        std::lock_guard lock(shownMutex);
        return shown;
    };
    m_locking->setOwner("/Docs/a.txt", OVFileLockOwner{"7", "Ann", "Other", std::nullopt});
    m_locking->setCoEdited("/Docs/b.txt");
    auto readAs = [&](pid_t pid, const std::string& path, int reads) {
        m_pid = pid;
        auto open = fuse->openFileAtPath(path, O_RDONLY);
        ASSERT_TRUE(open) << path;
        char buffer[16];
        for (int i = 0; i < reads; ++i)
            ASSERT_TRUE(fuse->readFileAtPath(path, *open, buffer, sizeof buffer, 0)) << path;
        fuse->releaseFileAtPath(path, *open);
    };

    readAs(kLibreOffice, "/Docs/a.txt", 3);
    EXPECT_EQ(shownSoFar(), (std::vector<std::string>{"/Docs/a.txt by Ann"})) << "once per open";
    readAs(kLibreOffice, "/Docs/a.txt", 1);
    EXPECT_EQ(shownSoFar().size(), 1u) << "shown again for a file closed a moment ago";
    m_syncClockSkewSeconds = 11;  // closed longer than the synchronization period
    readAs(kLibreOffice, "/Docs/a.txt", 1);
    EXPECT_EQ(shownSoFar().size(), 2u);
    m_syncClockSkewSeconds = 22;
    readAs(kEditor, "/Docs/a.txt", 1);       // no read-only warning: the alert is put out
    readAs(kLibreOffice, "/Docs/a.txt", 1);  // within the same period: stays out
    EXPECT_EQ(shownSoFar().size(), 2u);
    m_syncClockSkewSeconds = 44;
    readAs(kBrowser, "/Docs/b.txt", 1);
    readAs(kLibreOffice, "/Docs/b.txt", 1);
    EXPECT_EQ(shownSoFar().back(), "/Docs/b.txt co-edited");
    auto locksOf = [&](const std::string& path) {
        std::vector<std::string> calls;
        for (const auto& call : m_locking->calls())
            if (call.ends_with(" " + path))
                calls.push_back(call);
        return calls;
    };
    EXPECT_TRUE(locksOf("/Docs/a.txt").empty()) << "a file another user holds was locked";

    // Once the other user let go, the open locks.
    m_locking->setOwner("/Docs/a.txt", std::nullopt);
    readAs(kEditor, "/Docs/a.txt", 1);
    EXPECT_EQ(locksOf("/Docs/a.txt"), (std::vector<std::string>{"lock /Docs/a.txt", "unlock /Docs/a.txt"}));
}

// A read by a file-system call (the kernel waits for it) while the lock's state must be asked of a stalled
// service: the read waits for it no longer than one request time-out, and the kernel's read right after
// it answers at once without asking again.
TEST_F(CloudFSApplicationPolicies, AReadWaitsForTheLockStateNoLongerThanOneRequestTimeOut)
{
    // A call that waited twice for the lock's state is seconds above one time-out and what the read does
    // around it, also on a busy machine; one that asked nothing answers well within half of a time-out.
    constexpr auto kRequestTimeout = std::chrono::milliseconds(8000);
    constexpr auto kSlack = std::chrono::milliseconds(4000);
    m_readPath.readManager->setRequestTimeout(kRequestTimeout);
    auto fuse = policed({.lockingAlertsManager = std::make_shared<DKLockingAlertsManager>(
                             [](const std::string&, const std::optional<OVFileLockOwner>&, bool) {})});
    m_pid = kLibreOffice;
    auto open = fuse->openFileAtPath("/Docs/a.txt", O_RDONLY);
    ASSERT_TRUE(open);
    m_locking->stall(true);
    const int before = m_locking->queries();
    auto timedRead = [&] {
        StorageCallDeadline call;
        char buffer[16];
        auto start = std::chrono::steady_clock::now();
        auto read = fuse->readFileAtPath("/Docs/a.txt", *open, buffer, sizeof buffer, 0);
        EXPECT_FALSE(read) << "the call's time went to the lock's state";
        return std::chrono::steady_clock::now() - start;
    };
    EXPECT_LT(timedRead(), kRequestTimeout + kSlack);
    EXPECT_EQ(m_locking->queries(), before + 1);
    EXPECT_LT(timedRead(), kRequestTimeout / 2) << "the kernel's retry waited again";
    EXPECT_EQ(m_locking->queries(), before + 1);
    m_locking->stall(false);
    fuse->releaseFileAtPath("/Docs/a.txt", *open);
}

// A lock state the engine has is answered on the request thread, not through the lock queries' queue:
// with the service stalled, the opens, the reads inside a file-system call and a rename of such files
// answer from it at once (the alert, the lock, the refusal), and the stalled query is never asked.
TEST_F(CloudFSApplicationPolicies, AKnownLockStateIsAnsweredOnTheCallingThreadWhileTheServiceStalls)
{
    // A call that waited twice for the lock's state is seconds above one time-out and what the read does
    // around it, also on a busy machine; one that asked nothing answers well within half of a time-out.
    constexpr auto kRequestTimeout = std::chrono::milliseconds(8000);
    constexpr auto kSlack = std::chrono::milliseconds(4000);
    m_readPath.readManager->setRequestTimeout(kRequestTimeout);
    ASSERT_TRUE(m_fuse->contentsOfDirectoryAtPath("/Docs/Sub"));
    std::mutex shownMutex;
    std::vector<std::string> shown;
    auto record = [&](const std::string& text) {
        std::lock_guard lock(shownMutex);
        shown.push_back(text);
    };
    auto fuse = policed(
        {.lockingAlertsManager = std::make_shared<DKLockingAlertsManager>(
             [&](const std::string& path, const std::optional<OVFileLockOwner>& owner, bool collaborationActive) {
                 record(path + (owner ? " by " + owner->firstName : "") + (collaborationActive ? " co-edited" : ""));
             }),
         .lockedMoveAlertHandler = [&](const std::string& path, bool, const std::optional<OVFileLockOwner>& owner,
                                       bool) { record(path + " not moved" + (owner ? " by " + owner->firstName : "")); }});
    auto shownSoFar = [&] {
        std::lock_guard lock(shownMutex);
        return shown;
    };
    m_locking->setOwner("/Docs/a.txt", OVFileLockOwner{"7", "Ann", "Other", std::nullopt});
    m_locking->setCoEdited("/Docs/b.txt");
    for (const char* path : {"/Docs/a.txt", "/Docs/b.txt", "/Docs/Sub/deep.txt"})
        m_locking->setKnown(path);
    m_locking->stall(true);
    const int before = m_locking->queries();
    struct Case {
        std::string path;
        std::vector<std::string> shown;  // what the read showed
        std::vector<std::string> locks;  // lock calls of the path (the open's and the read's)
    };
    for (const Case& known : {Case{"/Docs/a.txt", {"/Docs/a.txt by Ann"}, {}},
                              Case{"/Docs/b.txt", {"/Docs/b.txt co-edited"}, {"lock /Docs/b.txt"}},  // by the open
                              Case{"/Docs/Sub/deep.txt", {}, {"lock /Docs/Sub/deep.txt"}}}) {
        SCOPED_TRACE(known.path);
        {
            std::lock_guard lock(shownMutex);
            shown.clear();
        }
        m_pid = kLibreOffice;
        auto open = fuse->openFileAtPath(known.path, O_RDONLY);
        ASSERT_TRUE(open);
        {
            StorageCallDeadline call;
            char buffer[16];
            EXPECT_TRUE(fuse->readFileAtPath(known.path, *open, buffer, sizeof buffer, 0))
                << "the call's time went to the lock's state";
        }
        EXPECT_EQ(shownSoFar(), known.shown);
        std::vector<std::string> locks;
        for (const auto& call : m_locking->calls())
            if (call == "lock " + known.path)
                locks.push_back(call);
        EXPECT_EQ(locks, known.locks);
        fuse->releaseFileAtPath(known.path, *open);
    }
    {
        std::lock_guard lock(shownMutex);
        shown.clear();
    }
    {
        StorageCallDeadline call;
        auto moved = moveAsTheHost(*fuse, "/Docs/a.txt", "/Docs/a2.txt");
        ASSERT_FALSE(moved);
        EXPECT_EQ(moved.error().code, EPERM);
    }
    EXPECT_EQ(shownSoFar(), (std::vector<std::string>{"/Docs/a.txt not moved by Ann"}));
    EXPECT_EQ(m_locking->queries(), before) << "the stalled engine was asked";
    EXPECT_EQ(m_locking->knownAnswerThreads(), (std::set<std::thread::id>{std::this_thread::get_id()}));
    m_locking->stall(false);
}

// A move or rename of a cloud file another user holds, or one edited together, at either end is refused
// with the locked-file alert, and the cloud keeps the file where it was; other moves go on.
TEST_F(CloudFSApplicationPolicies, MovesOfAFileInOtherHandsAreRefusedWithTheLockedFileAlert)
{
    std::vector<std::string> shown;
    auto fuse = policed({.lockedMoveAlertHandler = [&](const std::string& path, bool rename, const std::optional<OVFileLockOwner>& owner,
                                                       bool collaborationActive) {
        shown.push_back(path + (rename ? " rename" : " move") + (owner ? " by " + owner->firstName : "") +
                        (collaborationActive ? " co-edited" : ""));
    }});
    m_locking->setOwner("/Docs/a.txt", OVFileLockOwner{"7", "Ann", "Other", std::nullopt});
    m_locking->setCoEdited("/Docs/b.txt");
    struct Case {
        std::string source, destination, alert;
    };
    for (const Case& refused : {Case{"/Docs/a.txt", "/Docs/a2.txt", "/Docs/a.txt rename by Ann"},
                                Case{"/Docs/a.txt", "/Docs/Sub/a.txt", "/Docs/a.txt move by Ann"},
                                Case{"/Docs/b.txt", "/Docs/b2.txt", "/Docs/b.txt rename co-edited"},
                                Case{"/Docs/Sub/deep.txt", "/Docs/a.txt", "/Docs/a.txt move by Ann"}}) {
        SCOPED_TRACE(refused.source + " -> " + refused.destination);
        shown.clear();
        auto moved = moveAsTheHost(*fuse, refused.source, refused.destination);
        ASSERT_FALSE(moved);
        EXPECT_EQ(moved.error().code, EPERM);
        EXPECT_EQ(shown, (std::vector<std::string>{refused.alert}));
        EXPECT_TRUE(std::filesystem::exists(m_dir / "root" / refused.source.substr(1)));
    }
    shown.clear();
    m_locking->setOwner("/Docs/a.txt", std::nullopt);
    EXPECT_TRUE(moveAsTheHost(*fuse, "/Docs/a.txt", "/Docs/a2.txt")) << "the lock is gone";
    EXPECT_TRUE(shown.empty());
}

// A thumbnail maker's read-only open of a large image is served from the service's rendition (fetched
// once, then from the disk cache): not downloaded, registered or locked. Other programs, and the
// thumbnail maker's write opens, get the file itself.
TEST_F(CloudFSApplicationPolicies, ThumbnailMakersGetTheRenditionOfALargeImage)
{
    const std::string image(2 * 1024 * 1024, 'I');
    writeCloudFile("Docs/big.png", image);
    m_cloud->rescan();
    m_listing->clearCacheForPath("/Docs");  // listed before the files were added
    ASSERT_TRUE(m_fuse->contentsOfDirectoryAtPath("/Docs"));
    std::atomic<int> fetches{0};
    std::string requested;
    auto loader = DKThumbnailsLoaderFactory::thumbnailsLoaderWithAccount(
        {"drive.example.test", [] { return std::string("token"); }, {}}, m_cachePath,
        [&](const std::string& url, const std::map<std::string, std::string>&, DKThumbnailsLoader::Completion completion) {
            ++fetches;
            requested = url;
            completion(std::string("RENDITION"), std::nullopt);
        });
    MetadataStorage* storage = m_storage.get();
    auto fuse = policed({.openFileStrategyDispatcher = DKOpenFileStrategyDispatcherFactory::openFileStrategyDispatcherWithThumbnailsDownloader(
                             loader,
                             [storage](const std::string& path) -> std::optional<FileSystemItem> {
                                 auto item = storage->itemAtPath(path, MetadataUsageContext::generatingThumbnails);
                                 return item ? std::optional<FileSystemItem>(*item) : std::nullopt;
                             },
                             nullptr),
                         .thumbnailsLoader = loader});

    // Listings by other programs fetch nothing; the file manager's fetch the large images' renditions.
    m_pid = kEditor;
    ASSERT_TRUE(fuse->contentsOfDirectoryAtPath("/Docs"));
    EXPECT_EQ(fetches.load(), 0);
    m_pid = kFileManager;
    ASSERT_TRUE(fuse->contentsOfDirectoryAtPath("/Docs"));
    EXPECT_EQ(fetches.load(), 1) << "one large image in the folder";

    m_pid = kThumbnailer;
    auto open = fuse->openFileAtPath("/Docs/big.png", O_RDONLY);
    ASSERT_TRUE(open) << open.error().message;
    EXPECT_FALSE(std::dynamic_pointer_cast<DKVFSUserData>(*open)) << "served the usual way";
    EXPECT_FALSE((*open)->keepsKernelCache());
    EXPECT_TRUE((*open)->bypassesKernelCache()) << "the rendition would stay in the page cache";
    EXPECT_FALSE(m_handles->isFileOpenedWithPath("/Docs/big.png"));
    char buffer[64] = {};
    auto count = fuse->readFileAtPath("/Docs/big.png", *open, buffer, sizeof buffer, 0);
    ASSERT_TRUE(count);
    EXPECT_EQ(std::string(buffer, *count), "RENDITION");
    EXPECT_FALSE(fuse->writeFileAtPath("/Docs/big.png", *open, "x", 1, 0));
    fuse->releaseFileAtPath("/Docs/big.png", *open);
    EXPECT_EQ(fetches.load(), 1) << "the rendition fetched with the listing is read from the disk cache";
    EXPECT_NE(requested.find("https://drive.example.test/opendocument.do?entryId="), std::string::npos) << requested;
    auto cached = m_cachePath / ImageLoader::kCacheNamespace;
    ASSERT_TRUE(std::filesystem::is_directory(cached));
    for (const auto& file : std::filesystem::directory_iterator(cached))
        EXPECT_EQ(modeOf(file.path()), 0600u) << file.path();
    EXPECT_TRUE(m_locking->calls().empty());
    EXPECT_TRUE(m_cloud->requestsTo("/api/v1/fs-content/Docs/big.png", "GET").empty()) << "the image was downloaded";

    // The image itself for an editor, and for the thumbnail maker's write open, and small images.
    for (auto [pid, mode] : {std::pair{kEditor, O_RDONLY}, std::pair{kThumbnailer, O_RDWR}}) {
        m_pid = pid;
        auto usual = fuse->openFileAtPath("/Docs/big.png", mode);
        ASSERT_TRUE(usual);
        ASSERT_TRUE(std::dynamic_pointer_cast<DKVFSUserData>(*usual)) << pid;
        auto bytes = fuse->readFileAtPath("/Docs/big.png", *usual, buffer, 4, 0);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(std::string(buffer, *bytes), "IIII");
        fuse->releaseFileAtPath("/Docs/big.png", *usual);
    }
    m_pid = kThumbnailer;
    auto small = fuse->openFileAtPath("/Docs/a.txt", O_RDONLY);
    ASSERT_TRUE(small);
    EXPECT_TRUE(std::dynamic_pointer_cast<DKVFSUserData>(*small));
    fuse->releaseFileAtPath("/Docs/a.txt", *small);
}

}  // namespace
