// Routing of the volume's calls: the VFS manager's claims and order, and the delegate's path rules
// (start path, composition, length limits), move hand-over, listings and item logging.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <algorithm>
#include <fstream>
#include <mutex>

#include <gtest/gtest.h>

#include "Common/Unicode/Unicode.h"
#include "FileSystem/Volume/VFS/DKLoopbackVFS.h"
#include "FileSystem/Volume/VFS/DKOrvaneVFS.h"
#include "FileSystem/Volume/VFS/DKOrvaneVFSManager.h"
#include "FileSystem/Volume/VFS/DKVFSUserData.h"
#include "Platform/FileSystem/PosixError.h"

namespace {

// Each instance gets a directory of its own, so two roots in one test can hold the same relative
// paths without touching each other. The unnamed namespace keeps the class apart from its namesake
// in PathRulesTest.cpp.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-route-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A loopback item that claims the paths under a prefix and records what the router asked of it.
class ClaimingVFS : public DKLoopbackVFS {
public:
    ClaimingVFS(std::filesystem::path root, std::string prefix) : DKLoopbackVFS(std::move(root)), m_prefix(std::move(prefix)) {}

    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // "/Offline" claims "/Offline/a" but not "/Cloud/a"; "/" claims every absolute path but not
    // "unclaimed".
    bool executableForPath(const std::string& path) override { return path.rfind(m_prefix, 0) == 0; }
    // A call with two paths is claimed by its source alone; the destination plays no part.
    bool executableForSource(const std::string& source, const std::string&) override { return executableForPath(source); }
    // An empty blockWith lets the move go ahead; an error in it makes this item decline.
    std::optional<Error> blockMoveItemAtPath(const std::string&, const std::string&) override { return blockWith; }
    // Notes the source of each move it is told about and reports success, without touching the
    // disk.
    std::optional<Status> moveCachedItemAtPath(const std::string& source, const std::string&) override
    {
        std::lock_guard lock(mutex);
        cachedMoves.push_back(source);
        return Status{};
    }
    // No value means this filter leaves the listing alone. Otherwise it answers a full
    // replacement, the given names plus one, and it never sets the error.
    std::optional<std::vector<std::string>> contentsOfDirectoryAtPathFilter(const std::vector<std::string>& contents,
                                                                            const std::string&,
                                                                            std::optional<Error>&) override
    {
        if (!addToListing)
            return std::nullopt;
        auto result = contents;
        result.push_back(*addToListing);
        return result;
    }
    // Recorded before the loopback call, so an attempt that fails on disk still counts. The length
    // test relies on this to see which paths got through the delegate.
    Status createDirectoryAtPath(const std::string& path, const FuseSetAttributes& attributes) override
    {
        std::lock_guard lock(mutex);
        createdDirectories.push_back(path);
        return DKLoopbackVFS::createDirectoryAtPath(path, attributes);
    }
    // Keeps the target just as the delegate handed it over, before the link is made.
    Status createSymbolicLinkAtPath(const std::string& path, const std::string& target) override
    {
        std::lock_guard lock(mutex);
        linkTargets.push_back(target);
        return DKLoopbackVFS::createSymbolicLinkAtPath(path, target);
    }

    // Tests set this and addToListing between calls to steer the item. Both are read without the
    // mutex, so change them only while no call is running.
    std::optional<Error> blockWith;
    std::optional<std::string> addToListing;
    // Held for each write to the three vectors below.
    std::mutex mutex;
    std::vector<std::string> cachedMoves;
    std::vector<std::string> createdDirectories;
    std::vector<std::string> linkTargets;

private:
    std::string m_prefix;
};

// Keeps path and action of each entry in order of arrival and drops the other arguments, so
// expectations compare only these two.
class RecordingItemLog : public OVLogItemsManagerProtocol {
public:
    // Refuses any path with ".tmp" anywhere in it, folder names included.
    bool isLoggableWithPath(const std::string& path) override { return path.find(".tmp") == std::string::npos; }
    void addWithPath(const std::string& path, const std::optional<std::string>&, const std::optional<std::string>&,
                     const std::string& appName, DKItemLogActionType actionType) override
    {
        std::lock_guard lock(mutex);
        entries.emplace_back(path, actionType);
    }
    // Hands over the entries and leaves the list empty in one locked step, so each expectation
    // sees only what was logged since the previous take.
    std::vector<std::pair<std::string, DKItemLogActionType>> take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(entries, {});
    }
    std::mutex mutex;
    std::vector<std::pair<std::string, DKItemLogActionType>> entries;
};

TEST(DKOrvaneVFSManager, RoutesByClaimAndRegistrationOrder)
{
    TemporaryFolder folder;
    DKOrvaneVFSManager manager;
    // Both items may share one folder, because this test looks only at who is visited and never at
    // the disk.
    auto offline = std::make_shared<ClaimingVFS>(folder.path(), "/Offline");
    auto cloud = std::make_shared<ClaimingVFS>(folder.path(), "/");
    EXPECT_TRUE(manager.registerVFS(offline));
    EXPECT_TRUE(manager.registerVFS(cloud));
    // Registering the same object twice is refused and leaves the list at two, so no item can be
    // visited twice for one call.
    EXPECT_FALSE(manager.registerVFS(offline));
    EXPECT_EQ(manager.vfsItems().size(), 2u);

    std::vector<DKOrvaneVFSProtocol*> visited;
    // Builds an action that notes its visitor and gives a fixed answer. The answer is copied into
    // the inner lambda, since the parameter is gone once record returns; visited outlives both.
    auto record = [&](bool answer) {
        return [&visited, answer](DKOrvaneVFSProtocol& vfs) {
            visited.push_back(&vfs);
            return answer;
        };
    };
    // Both prefixes match "/Offline/a", but the first registered is asked first and its true ends
    // the search.
    manager.executeAction(record(true), "/Offline/a", false);
    EXPECT_EQ(visited, (std::vector<DKOrvaneVFSProtocol*>{offline.get()}));
    visited.clear();
    manager.executeAction(record(false), "/Offline/a", false);  // declined: the next claimer takes it
    EXPECT_EQ(visited, (std::vector<DKOrvaneVFSProtocol*>{offline.get(), cloud.get()}));
    visited.clear();
    manager.executeAction(record(true), "/Cloud/a", false);
    EXPECT_EQ(visited, (std::vector<DKOrvaneVFSProtocol*>{cloud.get()}));
    visited.clear();
    manager.executeAction(record(true), "unclaimed", false);
    EXPECT_TRUE(visited.empty());
    // With the last argument true the claims are ignored and both items are visited, in
    // registration order, even though the first already answered true.
    manager.executeAction(record(true), "unclaimed", true);
    EXPECT_EQ(visited, (std::vector<DKOrvaneVFSProtocol*>{offline.get(), cloud.get()}));
}

// Puts a delegate in front of two loopback items with separate roots. Offline claims a narrow
// prefix and cloud claims everything absolute, so a test can tell from the root that changed, or
// from the recorded calls, which item served a request.
class DKOrvaneVFSTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        offline = std::make_shared<ClaimingVFS>(offlineRoot.path(), "/Start/Offline");
        cloud = std::make_shared<ClaimingVFS>(cloudRoot.path(), "/");
        // Order matters: cloud's "/" also matches the offline paths, so registered first it would
        // take them all.
        manager->registerVFS(offline);
        manager->registerVFS(cloud);
        // The same folders exist in both roots, so a path under "/Start/Offline" resolves
        // whichever item handles it.
        std::filesystem::create_directories(cloudRoot.path() / "Start" / "Offline");
        std::filesystem::create_directories(offlineRoot.path() / "Start" / "Offline");
        // The start path and the log lines go through callbacks that capture the fixture, so the
        // delegate must not be used after the fixture is gone.
        delegate = std::make_shared<DKOrvaneVFS>(manager, itemLog, nullptr, [this] { return startPath; },
                                                 [this](const std::string& line) {
                                                     std::lock_guard lock(linesMutex);
                                                     lines.push_back(line);
                                                 });
    }

    TemporaryFolder offlineRoot;
    TemporaryFolder cloudRoot;
    // Given without a slash; the delegate puts it in front as "/Start".
    std::string startPath = "Start";
    std::shared_ptr<DKOrvaneVFSManager> manager = std::make_shared<DKOrvaneVFSManager>();
    std::shared_ptr<ClaimingVFS> offline;
    std::shared_ptr<ClaimingVFS> cloud;
    std::shared_ptr<RecordingItemLog> itemLog = std::make_shared<RecordingItemLog>();
    std::shared_ptr<DKOrvaneVFS> delegate;
    std::mutex linesMutex;
    std::vector<std::string> lines;
};

TEST_F(DKOrvaneVFSTest, TransformsVolumePathsWithTheStartPathInComposedForm)
{
    // The volume's root becomes the start folder itself, with no slash at its end.
    EXPECT_EQ(delegate->transformedPathFor("/"), "/Start");
    EXPECT_EQ(delegate->transformedPathFor("/a//b/"), "/Start/a/b");
    std::string decomposed = Unicode::decomposed("/caf\xC3\xA9");
    // Makes sure the input really differs from the composed form; otherwise the next check would
    // pass without any composing.
    ASSERT_NE(decomposed, "/caf\xC3\xA9");
    EXPECT_EQ(delegate->transformedPathFor(decomposed), "/Start/caf\xC3\xA9");

    // An empty start path adds nothing, and the root stays "/" instead of becoming an empty
    // string.
    DKOrvaneVFS noStart(manager, nullptr, nullptr, [] { return std::string(); }, [](const std::string&) {});
    EXPECT_EQ(noStart.transformedPathFor("/a/b"), "/a/b");
    EXPECT_EQ(noStart.transformedPathFor("/"), "/");
}

TEST_F(DKOrvaneVFSTest, RefusesPathsOver840UTF16UnitsWhereTheTreeGrows)
{
    // With "/Start" in front the first path is exactly 840 units: passed on (its parents do not exist).
    std::string component(200, 'a');
    // Three times 201 plus 231 makes 834, and "/Start" adds 6 for 840. Splitting the name keeps
    // each component below the usual 255-byte limit, so the host does not answer ENAMETOOLONG for
    // a single name.
    std::string accepted = "/" + component + "/" + component + "/" + component + "/" + std::string(230, 'a');
    ASSERT_EQ(delegate->transformedPathFor(accepted).size(), 840u);
    auto passed = delegate->createDirectoryAtPath(accepted, {});
    ASSERT_FALSE(passed);
    // ENOENT comes from the disk, which shows that the delegate let the path through.
    EXPECT_EQ(passed.error().code, ENOENT);
    EXPECT_EQ(cloud->createdDirectories.size(), 1u);
    // The limit is inclusive: 840 passes and 841 does not.
    EXPECT_FALSE(DKOrvaneVFS::pathTooLong(std::string(840, 'x')));
    EXPECT_TRUE(DKOrvaneVFS::pathTooLong(std::string(841, 'x')));
    // A character outside the basic plane counts two UTF-16 units.
    EXPECT_TRUE(DKOrvaneVFS::pathTooLong(std::string(839, 'x') + "\xF0\x9F\x98\x80"));

    auto result = delegate->createDirectoryAtPath(accepted + "b", {});  // 841 after the start path
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, ENAMETOOLONG);
    // Still one recorded call, so the long path was refused before it reached a file system.
    EXPECT_EQ(cloud->createdDirectories.size(), 1u);

    // A move is checked on the destination as given, without the start path.
    auto move = delegate->moveItemAtPath("/x", "/" + std::string(840, 'c'), FuseMoveOptions::none);
    // The slash and 840 letters make 841 units, one too many even before a start path would be
    // added.
    ASSERT_FALSE(move);
    EXPECT_EQ(move.error().code, ENAMETOOLONG);
}

TEST_F(DKOrvaneVFSTest, BlockedMoveGoesToTheNextClaimerAndFileMovesAreLogged)
{
    // The same name in both roots lets the checks below see which item really moved its file.
    std::ofstream(offlineRoot.path() / "Start" / "Offline" / "f") << "x";
    std::ofstream(cloudRoot.path() / "Start" / "Offline" / "f") << "x";
    // Offline claims the path first but declines, so the move falls to cloud: g appears in cloud's
    // root while offline's f stays.
    offline->blockWith = posixError(EXDEV);
    ASSERT_TRUE(delegate->moveItemAtPath("/Offline/f", "/Offline/g", FuseMoveOptions::none));
    EXPECT_TRUE(std::filesystem::exists(cloudRoot.path() / "Start" / "Offline" / "g"));
    EXPECT_TRUE(std::filesystem::exists(offlineRoot.path() / "Start" / "Offline" / "f"));
    // Every file system hears of the move afterwards.
    EXPECT_EQ(offline->cachedMoves, std::vector<std::string>{"/Start/Offline/f"});
    EXPECT_EQ(cloud->cachedMoves, std::vector<std::string>{"/Start/Offline/f"});

    // Now both claimers decline, and the caller gets cloud's error, not offline's EXDEV.
    cloud->blockWith = posixError(ENETUNREACH);
    auto refused = delegate->moveItemAtPath("/Offline/g", "/Offline/h", FuseMoveOptions::none);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ENETUNREACH);
    // A refused move is not announced; the count stays at the one from the successful move.
    EXPECT_EQ(cloud->cachedMoves.size(), 1u);
}

TEST_F(DKOrvaneVFSTest, ItemLogRecordsOpensFirstReadsClosesAndFileMoves)
{
    // "/Start/f" lies outside the offline prefix, so cloud alone serves this test.
    std::ofstream(cloudRoot.path() / "Start" / "f") << "data";
    std::filesystem::create_directories(cloudRoot.path() / "Start" / "dir");
    using A = DKItemLogActionType;
    auto opened = delegate->openFileAtPath("/f", O_RDONLY);
    ASSERT_TRUE(opened);
    char buffer[4];
    // A failed read turns into 0 here and so fails the comparison with 4. The second read of the
    // same open must add no entry.
    EXPECT_EQ(delegate->readFileAtPath("/f", *opened, buffer, 4, 0).value_or(0), 4u);
    EXPECT_EQ(delegate->readFileAtPath("/f", *opened, buffer, 4, 0).value_or(0), 4u);
    delegate->releaseFileAtPath("/f", *opened);
    EXPECT_EQ(itemLog->take(), (std::vector<std::pair<std::string, A>>{
                                   {"/Start/f", A::open}, {"/Start/f", A::read}, {"/Start/f", A::close}}));

    auto again = delegate->openFileAtPath("/f", O_RDONLY);
    ASSERT_TRUE(again);
    EXPECT_TRUE(delegate->readFileAtPath("/f", *again, buffer, 4, 0));
    delegate->releaseFileAtPath("/f", *again);
    EXPECT_EQ(itemLog->take().size(), 3u) << "a new open re-arms the first-read entry";

    // An open that serves its reads from its own copy of the file: the host reads the descriptor and the
    // file system's read is never called, yet the open's first read is logged, once.
    auto served = delegate->openFileAtPath("/f", O_RDONLY);
    ASSERT_TRUE(served);
    // The open answers a more general user data type; the cast reaches the per-open state, and the
    // assertion stops the test before a null pointer is used.
    auto open = std::dynamic_pointer_cast<DKVFSUserData>(*served);
    ASSERT_TRUE(open);
    open->setFileHandle(std::make_shared<FileHandle>(::open((cloudRoot.path() / "Start" / "f").c_str(), O_RDONLY | O_CLOEXEC)));
    open->setServesReadsFromHandle(true);
    // Asking for the descriptor is what logs the read here, as no read call follows. The second
    // request shows that it is logged once per open.
    ASSERT_TRUE(open->readDescriptor());
    ASSERT_TRUE(open->readDescriptor());
    delegate->releaseFileAtPath("/f", *served);
    EXPECT_EQ(itemLog->take(), (std::vector<std::pair<std::string, A>>{
                                   {"/Start/f", A::open}, {"/Start/f", A::read}, {"/Start/f", A::close}}));

    ASSERT_TRUE(delegate->moveItemAtPath("/dir", "/dir2", FuseMoveOptions::none));
    EXPECT_TRUE(itemLog->take().empty()) << "a folder move writes no entry";
    ASSERT_TRUE(delegate->moveItemAtPath("/f", "/g", FuseMoveOptions::none));
    // The entry carries the destination, with the start path in front, and not the source.
    EXPECT_EQ(itemLog->take(), (std::vector<std::pair<std::string, A>>{{"/Start/g", A::move}}));

    // Switched off, even the open leaves no entry.
    delegate->setLocalReadEventsEnabled(false);
    ASSERT_TRUE(delegate->openFileAtPath("/g", O_RDONLY));
    EXPECT_TRUE(itemLog->take().empty());

    // The callback appends under the same mutex. The line searched for names both ends of the move
    // in their transformed form.
    std::lock_guard lock(linesMutex);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Move item at path /Start/f to /Start/g"), lines.end());
}

TEST_F(DKOrvaneVFSTest, ListingsAreFilteredByEveryFileSystemAndComposed)
{
    std::ofstream(cloudRoot.path() / "Start" / "caf\xC3\xA9") << "";
    // Offline does not claim "/Start", yet its filter still adds a name to the listing that cloud
    // supplies.
    offline->addToListing = "Subscribed";
    auto listing = delegate->contentsOfDirectoryAtPath("/");
    ASSERT_TRUE(listing);
    // Directory order is unspecified, so sort before comparing; in byte order the capitals come
    // before "caf".
    std::sort(listing->begin(), listing->end());
    EXPECT_EQ(*listing, (std::vector<std::string>{"Offline", "Subscribed", "caf\xC3\xA9"}));

    // A failed listing still answers what the filters added.
    auto missing = delegate->contentsOfDirectoryAtPath("/missing");
    ASSERT_TRUE(missing);
    EXPECT_EQ(*missing, std::vector<std::string>{"Subscribed"});
    // With nothing added by a filter the original error comes back, ENOENT for the missing folder.
    offline->addToListing.reset();
    auto failed = delegate->contentsOfDirectoryAtPath("/missing");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, ENOENT);
}

TEST_F(DKOrvaneVFSTest, SymbolicLinkTargetsAreComposedButNotGivenTheStartPath)
{
    std::string target = Unicode::decomposed("../caf\xC3\xA9");
    ASSERT_TRUE(delegate->createSymbolicLinkAtPath("/link", target));
    // The accent arrives composed and the target stays relative; with "/Start" in front the link
    // would point elsewhere.
    EXPECT_EQ(cloud->linkTargets, std::vector<std::string>{"../caf\xC3\xA9"});
    EXPECT_EQ(delegate->destinationOfSymbolicLinkAtPath("/link").value_or(""), "../caf\xC3\xA9");
}

TEST(DKOrvaneVFSWithoutFileSystems, AnswersNoSuchItem)
{
    // The manager has no items, so nobody claims the path. The delegate then answers an error of
    // its own, and it works without an item log.
    DKOrvaneVFS delegate(std::make_shared<DKOrvaneVFSManager>(), nullptr, nullptr, [] { return std::string(); },
                         [](const std::string&) {});
    auto attributes = delegate.attributesOfItemAtPath("/a", nullptr);
    ASSERT_FALSE(attributes);
    EXPECT_EQ(attributes.error().code, ENOENT);
    EXPECT_FALSE(delegate.removeItemAtPath("/a"));
}

}  // namespace
