// Desktop-sync locking over an in-memory locking glue: when a lock or an unlock is requested, what the
// switches of the drive, the user and the cloud configuration do to the queries, and what a failed lock or
// an expired one tells the user.
#include "tests/FileSystem/Volume/DesktopSync/DesktopSyncTestSupport.h"

using namespace desktopsynctest;

namespace {

// Matches neither of the name filters tested below, the ".fuse_hidden" and "~$" prefixes, so a
// refusal for this path comes from the switches or the lock state.
constexpr const char* kPath = "/Shared/Offline/a.docx";

// Holds the fakes and hands them to each locking built by make(). They are held by shared pointer,
// so a test can go on changing them once the locking exists, while the table loops replace them
// before make() so that each row starts clean.
class DKDesktopSyncVFSLockingTest : public ::testing::Test {
public:  // the table's arrangements set the fixture's parts
    void SetUp() override
    {
        // The log level is global to the process, so the earlier value is kept for TearDown;
        // otherwise later tests in the same binary would run at debug level.
        m_level = DKLogger::globalLogLevel();
        DKLogger::setGlobalLogLevel(DKLoggerLevelDebug);
        DKLogger::sharedInstance()->addBackend(log);
    }
    void TearDown() override { DKLogger::setGlobalLogLevel(m_level); }

    std::shared_ptr<DKDesktopSyncVFSLocking> make(bool lockingOnSyncFolders = true)
    {
        // The connection is passed as a lambda that reads the fixture's field at each call, so a
        // status changed later is seen too. It captures the fixture, so the locking must not be
        // used after the fixture is gone.
        return std::make_shared<DKDesktopSyncVFSLocking>(glue, lockingOnSyncFolders, notifications,
                                                         [this] { return connection; }, settings, openFiles,
                                                         std::make_shared<FakePolicies>());
    }
    std::vector<RecordingLogBackend::Record> records()
    {
        // Flushed first, so that messages logged before this call are in the backend when its
        // records are read.
        DKLogger::sharedInstance()->flush();
        return log->records();
    }
    // Needs the exact message and an "origin" of "offline"; a record without that parameter reads
    // as "" and doesn't match. Records pile up for the whole test, so a hit may stem from any
    // earlier step.
    bool logged(const std::string& message)
    {
        auto all = records();
        return std::any_of(all.begin(), all.end(), [&](const auto& record) {
            return record.message == message && record.params.value("origin", "") == "offline";
        });
    }

    std::shared_ptr<RecordingLogBackend> log = std::make_shared<RecordingLogBackend>();
    std::shared_ptr<FakeLockingGlue> glue = std::make_shared<FakeLockingGlue>();
    std::shared_ptr<FakeLockingSettings> settings = std::make_shared<FakeLockingSettings>();
    std::shared_ptr<RecordingNotifications> notifications = std::make_shared<RecordingNotifications>();
    std::shared_ptr<DKDesktopSyncOpenFiles> openFiles = std::make_shared<DKDesktopSyncOpenFiles>();
    // Its default must count as online: the "nothing held" row leaves it untouched and expects a
    // request.
    DaemonConnectionStatus connection;
    int m_level = 0;
};

TEST_F(DKDesktopSyncVFSLockingTest, RequestsALockOnlyWhenNoneIsHeldOrOnItsWay)
{
    // The flag "requested" comes last and has no default, so the rows spell out the two fields
    // before it even where they equal their defaults.
    struct Case {
        std::string name;
        std::function<void(DKDesktopSyncVFSLockingTest&)> arrange;
        bool lockingOnSyncFolders = true;
        std::string path = kPath;
        bool requested;
    };
    const std::vector<Case> cases = {
        {"nothing held", [](auto&) {}, true, kPath, true},
        {"user switched locking off", [](auto& t) { t.settings->userEnables = false; }, true, kPath, false},
        {"cloud configuration disables it", [](auto& t) { t.settings->offlineLockingDisabled = true; }, true, kPath, false},
        {"drive switch off", [](auto&) {}, false, kPath, false},
        {"file system's hidden name", [](auto&) {}, true, "/Shared/Offline/.fuse_hidden000a", false},
        {"unwanted item", [](auto&) {}, true, "/Shared/Offline/~$a.docx", false},
        {"offline", [](auto& t) { t.connection.connectionState = ConnectionState::disconnected; }, true, kPath, false},
        {"lock on its way", [](auto& t) { t.glue->setLockScheduled(kPath, true); }, true, kPath, false},
        {"held by this user", [](auto& t) { t.glue->setMine(kPath, true); }, true, kPath, false},
        {"held, unlock scheduled, a locking process still has it",
         [](auto& t) {
             // The lock is still held but about to go, so a process that needs it must ask again:
             // one request here, none in the next row, where the open handle belongs to a process
             // registered with false.
             t.glue->setMine(kPath, true);
             t.glue->setUnlockScheduled(kPath, true);
             t.openFiles->addFileHandleWithPath(kPath, "H1", "writer", true, std::nullopt);
         },
         true, kPath, true},
        {"held, unlock scheduled, no locking process",
         [](auto& t) {
             t.glue->setMine(kPath, true);
             t.glue->setUnlockScheduled(kPath, true);
             t.openFiles->addFileHandleWithPath(kPath, "H1", "viewer", false, std::nullopt);
         },
         true, kPath, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        glue = std::make_shared<FakeLockingGlue>();
        settings = std::make_shared<FakeLockingSettings>();
        openFiles = std::make_shared<DKDesktopSyncOpenFiles>();
        // Without this reset the "offline" row would leave the connection down, and the later row
        // that expects a request would get none.
        connection = {};
        // Runs after the fakes are replaced, because the row's lambda reaches them through the
        // fixture and would otherwise change the previous row's.
        c.arrange(*this);
        auto locking = make(c.lockingOnSyncFolders);
        locking->lockFileAtPath(c.path, std::make_shared<DKVFSUserData>(), std::nullopt);
        EXPECT_EQ(glue->takeRequests().size(), c.requested ? 1u : 0u);
    }
}

TEST_F(DKDesktopSyncVFSLockingTest, RequestsAnUnlockOnlyForAHeldOrComingLock)
{
    struct Case {
        std::string name;
        bool mine;
        bool lockScheduled;
        bool unlockScheduled;
        bool requested;
    };
    // A lock that is only scheduled needs an unlock as well, or it would still arrive after the
    // file was let go.
    const std::vector<Case> cases = {
        {"held", true, false, false, true},
        {"only scheduled", false, true, false, true},
        {"unlock already scheduled", true, false, true, false},
        {"nothing held", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        glue = std::make_shared<FakeLockingGlue>();
        glue->setMine(kPath, c.mine);
        glue->setLockScheduled(kPath, c.lockScheduled);
        glue->setUnlockScheduled(kPath, c.unlockScheduled);
        make()->unlockFileAtPath(kPath, std::make_shared<DKVFSUserData>(), std::nullopt);
        EXPECT_EQ(glue->takeRequests().size(), c.requested ? 1u : 0u);
    }
    connection.syncEnabled = false;  // no internet for the daemon: nothing leaves it
    // The same state as the "held" row, which gave one request, so the empty list here is due to
    // the connection alone.
    glue = std::make_shared<FakeLockingGlue>();
    glue->setMine(kPath, true);
    make()->unlockFileAtPath(kPath, std::make_shared<DKVFSUserData>(), std::nullopt);
    EXPECT_TRUE(glue->takeRequests().empty());
}

TEST_F(DKDesktopSyncVFSLockingTest, SwitchesHideOtherUsersLocksButNotTheOwnerOrCoEditing)
{
    // Both the owner and the co-editing are set before locking is disabled, so the "not locked"
    // answer below hides a lock that does exist.
    glue->setOtherOwner(kPath, {"7", "Ann", "Lee", ""});
    glue->setCoEdited(kPath);
    settings->offlineLockingDisabled = true;
    auto locking = make();
    EXPECT_FALSE(locking->isFileLockedByOtherUserAtPath(kPath, MissingLockFallback::refreshAndFetch));
    EXPECT_TRUE(logged("Locking in sync folders is disabled - File is unlocked"));
    EXPECT_EQ(locking->remoteFileLockOwnerAtPath(kPath, MissingLockFallback::refreshAndFetch)->firstName, "Ann");
    EXPECT_TRUE(locking->isFileCollaborationActiveAtPath(kPath, MissingLockFallback::assumeUnlocked));

    // The locking built above is kept, which shows that the setting is read at each query and not
    // once at construction.
    settings->offlineLockingDisabled = false;
    EXPECT_TRUE(locking->isFileLockedByOtherUserAtPath(kPath, MissingLockFallback::refreshAndFetch));
    EXPECT_TRUE(logged("File is locked by other user"));
    // The file system's hidden names are never asked about.
    glue->setOtherOwner("/Shared/Offline/.fuse_hidden0001", {"7", "Ann", "Lee", ""});
    // This path was just given an owner and locking is enabled again, so the empty answers come
    // from the name alone.
    EXPECT_FALSE(locking->remoteFileLockOwnerAtPath("/Shared/Offline/.fuse_hidden0001", MissingLockFallback::refreshAndFetch));
    EXPECT_FALSE(locking->isFileLockedByOtherUserAtPath("/Shared/Offline/.fuse_hidden0001", MissingLockFallback::refreshAndFetch));
}

TEST_F(DKDesktopSyncVFSLockingTest, AFailedLockNamesTheHolderAndAnExpiredLockIsReported)
{
    // Another user's lock on the path is what makes the request below fail.
    glue->setOtherOwner(kPath, {"7", "Ann", "Lee", ""});
    auto locking = make();
    auto userData = std::make_shared<DKVFSUserData>();
    locking->lockFileAtPath(kPath, userData, DKApplicationInformation{"/usr/bin/writer", std::nullopt});
    // Compares the whole list, so a second notification for the same failure would break it too.
    EXPECT_EQ(notifications->sent, (std::vector<std::string>{"already locked /Shared/Offline/a.docx by Ann"}));
    auto all = records();
    auto failed = std::find_if(all.begin(), all.end(), [](const auto& r) { return r.message == "Locking file failed"; });
    // Stops the test here, since the checks below dereference the iterator.
    ASSERT_NE(failed, all.end());
    EXPECT_EQ(failed->level, DKLoggerLevelWarning);
    // Only the last part of the executable's path is logged: "/usr/bin/writer" gives "writer".
    EXPECT_EQ(failed->params["appName"], "writer");
    EXPECT_EQ(failed->params["handleId"], userData->handleId());
    EXPECT_EQ(failed->params["error"], "locked by another user");

    const std::string other = "/Shared/Offline/b.docx";
    // No owner was set for this path, so the lock succeeds and can then expire.
    locking->lockFileAtPath(other, userData, std::nullopt);
    EXPECT_TRUE(logged("Locking file succeed"));
    glue->expire(other);
    // Looks at the last entry, as the "already locked" notification is still first in the list.
    EXPECT_EQ(notifications->sent.back(), "expired /Shared/Offline/b.docx");
}

}  // namespace
