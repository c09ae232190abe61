// Drive removal: refused while anything is mounted in the drive's folders (a mount table fixture, and a
// real mount where the machine allows one), folders checked to stay below their base, shared tokens
// revoked only with the last drive of a user, and one answer per removal.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <sys/mount.h>

#include "Components/DriveOperationCoordinators/DKDriveRemover.h"
#include "tests/Services/DrivesService/DrivesTestSupport.h"
#include "tests/support/InMemoryDriveReconnectPreferences.h"

using namespace std::chrono_literals;

namespace {

// Stands in for the token revoker and keeps the drive ids in call order, so a test can check who
// was revoked and in what order.
class RecordingRevoker final : public DKTokenRevoking {
public:
    void revokeTokenForDrive(const Drive& drive) override
    {
        // The lock keeps the list whole when removals call in from a queue's thread.
        std::lock_guard lock(mutex);
        revoked.push_back(drive.driveUUID);
    }
    std::mutex mutex;
    std::vector<std::string> revoked;
};

// The member order matters: base and mountinfo are computed from folder, so folder must be
// declared first. Destruction runs backwards, so the remover and the service go before the folder
// they work in.
struct RemoverWorld {
    TestFolder folder;
    std::filesystem::path base = folder.path() / "support";
    std::filesystem::path mountinfo = folder.path() / "mountinfo";
    std::shared_ptr<DKDrivesService> service;
    std::shared_ptr<RecordingRevoker> revoker = std::make_shared<RecordingRevoker>();
    // Held as a unique_ptr so that a test can drop the remover while a removal is still running.
    std::unique_ptr<DKDriveRemover> remover;

    explicit RemoverWorld(std::shared_ptr<MountTable> table = nullptr)
    {
        // An empty table means nothing is mounted. The temporary stream closes at the end of the
        // statement, so the file exists before the mount table is built on it.
        std::ofstream(mountinfo) << "";
        DKDrivesService::Collaborators parts;
        parts.driveSettingsStorage = openTestStore(folder.path());
        service = DKDrivesService::create(parts);
        service->start();
        DKDriveRemover::Collaborators removerParts;
        removerParts.drivesService = service;
        removerParts.tokenRevoker = revoker;
        removerParts.userDrivesPreferences = std::make_shared<InMemoryUserDrivesPreferences>();
        removerParts.mountTable = table ? table : std::make_shared<MountTable>(mountinfo);
        removerParts.callbackQueue = DispatchQueue::createSerial("test.remover");
        // Captures a copy of base rather than this, so the callback does not depend on the world's
        // lifetime. The cache folder is named by the drive's UUID, the mount folder by its name;
        // each is paired with the base it has to stay below.
        removerParts.localFolders = [base = base](const Drive& drive) {
            return std::vector<DriveLocalFolder>{{base / "Cache" / drive.driveUUID, base},
                                                 {base / "Mount" / drive.driveName, base, false}};
        };
        remover = std::make_unique<DKDriveRemover>(removerParts);
    }
    std::shared_ptr<Drive> addDrive(const std::string& name, const std::string& uuid, std::optional<std::uint64_t> userId)
    {
        auto drive = Drive::make(name, uuid, (base / "Mount" / name).string(), "", "jo", "acme.orvane.test",
                                 "acme.orvane.test", "dev", "", userId);
        auto token = std::make_shared<Token>(Token{uuid, "a", "acme.orvane.test", "r", userId, "wg"});
        // Saving answers through a callback, so the promise holds addDrive until the record is
        // stored. The by-reference capture relies on that wait.
        std::promise<void> saved;
        service->saveDrive(drive, token, [&] { saved.set_value(); }, nullptr);
        saved.get_future().get();
        std::filesystem::create_directories(base / "Cache" / uuid / "deep");
        std::filesystem::create_directories(base / "Mount" / name);
        return drive;
    }
    std::pair<bool, std::optional<Error>> remove(const std::shared_ptr<Drive>& drive)
    {
        std::promise<std::pair<bool, std::optional<Error>>> done;
        // The wait below keeps the promise alive until the answer arrives. A removal that never
        // answers would block the test here.
        remover->remove(drive, false, [&](bool success, std::shared_ptr<Drive>, std::optional<Error> error) {
            done.set_value({success, error});
        });
        return done.get_future().get();
    }
};

}  // namespace

TEST(DriveRemover, RemovesRecordAndFoldersAndRevokesSharedTokensOnlyWithTheLastDrive)
{
    RemoverWorld world;
    // Two drives share user 7 and the third has no user id, which covers both ways a drive can be
    // the last one holding its tokens.
    auto first = world.addDrive("One", "UUID-1", 7);
    auto second = world.addDrive("Two", "UUID-2", 7);
    auto loner = world.addDrive("Three", "UUID-3", std::nullopt);

    auto [removed, error] = world.remove(first);
    EXPECT_TRUE(removed) << (error ? error->description() : "");
    EXPECT_FALSE(std::filesystem::exists(world.base / "Cache" / "UUID-1"));
    EXPECT_FALSE(std::filesystem::exists(world.base / "Mount" / "One"));
    EXPECT_FALSE(world.service->loadedDrive("UUID-1"));
    EXPECT_TRUE(world.revoker->revoked.empty());  // "Two" still uses the tokens

    EXPECT_TRUE(world.remove(second).first);
    EXPECT_TRUE(world.remove(loner).first);
    // Removing UUID-1 revokes nothing because UUID-2 is still there for user 7. UUID-2 is then the
    // last of that user, and UUID-3 belongs to no user, so it counts alone. UUID-1 must therefore
    // never appear in the list.
    EXPECT_EQ(world.revoker->revoked, (std::vector<std::string>{"UUID-2", "UUID-3"}));
}

TEST(DriveRemover, RefusedWhileMountedAndFoldersMustStayBelowTheirBase)
{
    RemoverWorld world;
    auto drive = world.addDrive("One", "UUID-1", 7);
    // One line in mountinfo format: the fifth field is the mount point, and the file system type
    // follows the lone dash.
    std::ofstream(world.mountinfo) << "40 22 0:50 / " << (world.base / "Mount" / "One").string()
                                   << " rw - fuse.OrvaneDriveFS OrvaneDriveFS rw\n";
    auto [removed, error] = world.remove(drive);
    EXPECT_FALSE(removed);
    EXPECT_TRUE(world.service->loadedDrive("UUID-1"));
    // The mount lies under Mount, yet the cache folder must be untouched too: the refusal comes
    // before anything is deleted.
    EXPECT_TRUE(std::filesystem::exists(world.base / "Cache" / "UUID-1" / "deep"));

    // A folder that leads out of its base through a symbolic link is not followed.
    std::ofstream(world.mountinfo) << "";
    // The stream above truncated the table, so the next refusal can't come from the mount and has
    // to come from the link.
    std::filesystem::create_directories(world.folder.path() / "precious");
    std::ofstream(world.folder.path() / "precious" / "keep.txt") << "data";
    // The real cache folder has to go first, because a link can't be created over an existing
    // directory.
    std::filesystem::remove_all(world.base / "Cache" / "UUID-1");
    std::filesystem::create_directory_symlink(world.folder.path() / "precious", world.base / "Cache" / "UUID-1");
    auto outcome = world.remove(drive);
    EXPECT_FALSE(outcome.first);
    // Following the link would have emptied a folder outside the base; the surviving file shows
    // that the removal stopped at it.
    EXPECT_TRUE(std::filesystem::exists(world.folder.path() / "precious" / "keep.txt"));
}

TEST(DriveRemover, RefusedWhileARealMountIsLive)
{
    RemoverWorld world(std::make_shared<MountTable>());  // the real /proc/self/mountinfo
    auto drive = world.addDrive("One", "UUID-1", 7);
    auto mountPoint = world.base / "Mount" / "One";
    // Written before the mount, so the tmpfs hides it. It shows up again after the unmount and
    // reveals whether the removal reached the directory underneath.
    std::ofstream(mountPoint / "underneath.txt") << "x";
    // Mounting needs privileges that an ordinary user or container often lacks, so a failure here
    // skips the test instead of failing it.
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "this machine does not allow a test mount";
    // Unmounts also when an assertion ends the test early.
    struct Unmount {
        std::filesystem::path path;
        // Declared after world, so it runs before the test folder is cleaned up. After the
        // explicit unmount below, this second call finds no mount, and its result is ignored.
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{mountPoint};
    std::ofstream(mountPoint / "on-the-mount.txt") << "live";
    auto [removed, error] = world.remove(drive);
    EXPECT_FALSE(removed);
    EXPECT_TRUE(std::filesystem::exists(mountPoint / "on-the-mount.txt"));
    ASSERT_EQ(::umount2(mountPoint.c_str(), MNT_DETACH), 0);
    EXPECT_TRUE(std::filesystem::exists(mountPoint / "underneath.txt"));
    EXPECT_TRUE(world.service->loadedDrive("UUID-1"));
}

// The caller may let go of the remover as soon as the removal started: the removal still ends, and answers.
TEST(DriveRemover, ARemovalEndsAndAnswersAfterItsRemoverIsGone)
{
    RemoverWorld world;
    auto drive = world.addDrive("One", "UUID-1", 7);
    std::promise<bool> done;
    world.remover->remove(drive, false, [&](bool success, std::shared_ptr<Drive>, std::optional<Error>) { done.set_value(success); });
    // Destroys the remover right after the call, possibly while the work is still queued, so the
    // removal can't rely on the object being there.
    world.remover.reset();
    auto answer = done.get_future();
    // The limited wait turns a lost answer into a failure instead of a hang.
    ASSERT_EQ(answer.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(answer.get());
    EXPECT_FALSE(std::filesystem::exists(world.base / "Cache" / "UUID-1"));
    EXPECT_FALSE(world.service->loadedDrive("UUID-1"));
}
