// The drive mounter end to end over a loopback cloud file system: build order, mount options, the
// statuses reported to the application, and the unmount request that only the right daemon obeys.
#include <sys/stat.h>

#include <condition_variable>
#include <fstream>
#include <mutex>

#include <gtest/gtest.h>

#include "Common/Unicode/Unicode.h"
#include "FileSystem/Lifecycle/Mounter/OrvaneDriveMounter.h"
#include "FileSystem/Lifecycle/Mounter/OrvaneFileSystemOperationUnmount.h"
#include "FileSystem/Volume/VFS/DKLoopbackVFS.h"

namespace {

// Runs a real mount against a folder that stands in for the cloud and checks the order in which
// the mounter calls its collaborators. The notifier, components factory, delegate and terminate
// callback all write to one shared recorder, so their calls form a single ordered list. The first
// test uses that list both to wait for a stage of the mount or unmount and, at the end, to compare
// the whole sequence. The second test needs no mount: it calls the static start folder function on
// a temporary cache path and checks what appeared on disk.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;

    void add(std::string event)
    {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
        changed.notify_all();
    }
    bool waitFor(const std::string& event)
    {
        std::unique_lock lock(mutex);
        // The predicate looks through the whole history, so an event recorded before the wait
        // began counts at once and cannot be missed. An event that never comes gives false after
        // 20 seconds instead of hanging the test.
        return changed.wait_for(lock, std::chrono::seconds(20), [&] {
            return std::find(events.begin(), events.end(), event) != events.end();
        });
    }
    std::vector<std::string> snapshot()
    {
        std::lock_guard lock(mutex);
        return events;
    }
};

class RecordingNotifier : public DKOrvaneDriveNotifierProtocol {
public:
    explicit RecordingNotifier(Recorder& recorder) : m_recorder(recorder) {}
    void postStatus(OrvaneFileSystemStatus status, const nlohmann::json&,
                    std::function<void(const std::optional<Error>&)> completion) override
    {
        m_recorder.add("status " + std::to_string(static_cast<int>(status)));
        // Answers without an error on the calling thread, before postStatus returns.
        completion(std::nullopt);
    }

private:
    Recorder& m_recorder;
};

class Factory : public OrvaneDriveMounterComponentsFactory {
public:
    Factory(Recorder& recorder, std::filesystem::path cache, std::filesystem::path cloud)
        : m_recorder(recorder), m_cache(std::move(cache)), m_cloud(std::move(cloud)) {}
    DKMountPreparation prepareForMount(const OrvaneDriveMounterDrive&, const std::filesystem::path&) override
    {
        m_recorder.add("prepare");
        // The two callbacks only record when the mounter runs them, which is how the expected list
        // can show willMount between prepare and buildCache. They capture this, so the factory
        // must outlive their last call.
        return {m_cache, [this] { m_recorder.add("buildCache"); }, [this] { m_recorder.add("startUploading"); }};
    }
    DKMountFileSystems makeFileSystems(const OrvaneDriveMounterDrive&, bool profile) override
    {
        // The profile flag goes into the event text, so a mount that asked for profiling would
        // fail the final comparison.
        m_recorder.add(profile ? "fileSystems profiled" : "fileSystems");
        DKMountFileSystems systems;
        systems.cloudVFS = std::make_shared<DKLoopbackVFS>(m_cloud);
        return systems;
    }

private:
    Recorder& m_recorder;
    std::filesystem::path m_cache;
    std::filesystem::path m_cloud;
};

class Delegate : public OrvaneDriveMounterDelegate {
public:
    explicit Delegate(Recorder& recorder) : m_recorder(recorder) {}
    void orvaneDriveMounterWillMount(OrvaneDriveMounter&) override { m_recorder.add("willMount"); }
    void orvaneDriveMounterDidMount(OrvaneDriveMounter&) override { m_recorder.add("didMount"); }
    // A failed mount leaves its own event, but the wait for didMount does not look for it and runs
    // to its time limit.
    void orvaneDriveMounterDidFailToMount(OrvaneDriveMounter&, const Error&) override { m_recorder.add("failed"); }
    void orvaneDriveMounterDidUnmount(OrvaneDriveMounter&, std::function<void()> completion) override
    {
        m_recorder.add("didUnmount");
        // The expected list has status 2 and terminate only after didUnmount.
        completion();
    }
    void orvaneDriveMounterWillUnmount(OrvaneDriveMounter&) override { m_recorder.add("willUnmount"); }

private:
    Recorder& m_recorder;
};

TEST(OrvaneDriveMounter, MountsReportsAndUnmountsOnlyForItsOwnDrive)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-mounter-XXXXXX").string();
    // mkdtemp writes the generated suffix over the X characters in place, so pattern must be a
    // mutable string and holds the real folder name afterwards.
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    std::filesystem::path base = pattern;
    std::filesystem::create_directories(base / "cloud" / "Team");
    std::ofstream(base / "cloud" / "Team" / "f.txt") << "cloud";

    // These four are declared outside the inner block because the mounter keeps using them until
    // it is destroyed at the block's end.
    Recorder recorder;
    RecordingNotifier notifier(recorder);
    Factory factory(recorder, base / "cache", base / "cloud");
    Delegate delegate(recorder);
    OrvaneDriveMounter::Collaborators collaborators;
    collaborators.drive = {"Caf\xC3\xA9 Drive", "uuid-1", "/Team"};
    collaborators.mountDirectory = base / "volumes";
    collaborators.volumeIconPath = "/icons/OrvaneDrive.icns";
    collaborators.vfsManager = std::make_shared<DKOrvaneVFSManager>();
    collaborators.notifier = &notifier;
    collaborators.componentsFactory = &factory;
    collaborators.terminate = [&] { recorder.add("terminate"); };
    collaborators.logLevel = [] { return 400; };
    {
        OrvaneDriveMounter mounter(collaborators);
        mounter.setDelegate(&delegate);
        // Vectors compare element by element, so the order of the options matters too. The volume
        // name is expected in decomposed Unicode, while the mount path below keeps the drive
        // name's composed spelling.
        EXPECT_EQ(mounter.optionsForMounting(),
                  (std::vector<std::string>{"volicon=/icons/OrvaneDrive.icns", "daemon_timeout=240", "native_xattr",
                                            "volname=" + Unicode::decomposed("Caf\xC3\xA9 Drive"), "novncache",
                                            "nolocalcaches"}));
        mounter.mountOrvaneDrive();
        ASSERT_TRUE(recorder.waitFor("didMount"));
        EXPECT_EQ(mounter.mountPath(), base / "volumes" / "Caf\xC3\xA9 Drive");
        struct stat st{};
        ASSERT_EQ(::stat((base / "cache" / "Team").c_str(), &st), 0) << "the start path exists in the cache";
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // The volume shows the cloud tree below the start path.
        std::ifstream file(mounter.mountPath() / "f.txt");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "cloud");
        // Closed before the unmount request, since an open file can keep a volume busy.
        file.close();

        OrvaneFileSystemOperationUnmount operation(mounter, [] { return std::string("Caf\xC3\xA9 Drive"); });
        EXPECT_EQ(operation.name(), "unmount");
        // Another drive's name, a missing name and a spelling that differs in letter case are all
        // refused, and the volume must still be mounted after them.
        EXPECT_FALSE(operation.execute({{"name", "unmount"}, {"driveName", "Other"}}, nullptr));
        EXPECT_FALSE(operation.execute({{"name", "unmount"}}, nullptr));
        EXPECT_FALSE(operation.execute({{"driveName", "caf\xC3\xA9 drive"}}, nullptr));
        EXPECT_TRUE(mounter.userFileSystem()->isMounted());
        EXPECT_TRUE(operation.execute({{"name", "unmount"}, {"driveName", "Caf\xC3\xA9 Drive"}}, nullptr));
        ASSERT_TRUE(recorder.waitFor("terminate"));
        // The application repeats its request until it hears from the daemon: a repeat is no failure.
        EXPECT_TRUE(operation.execute({{"name", "unmount"}, {"driveName", "Caf\xC3\xA9 Drive"}}, nullptr));
    }
    // Taken after the mounter's destruction, so events from its destructor would show as well. The
    // comparison is exact: a second willUnmount caused by the repeated request would fail it.
    EXPECT_EQ(recorder.snapshot(),
              (std::vector<std::string>{"prepare", "willMount", "buildCache", "fileSystems", "status 0",
                                        "startUploading", "didMount", "willUnmount", "didUnmount", "status 2",
                                        "terminate"}));
    // The error_code overload keeps a failed cleanup from throwing.
    std::error_code error;
    std::filesystem::remove_all(base, error);
}

// The start path comes from the service: only a plain one gets a folder, and only inside the cache.
TEST(OrvaneDriveMounter, TheStartFolderStaysInsideTheCacheFolder)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-start-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    const std::filesystem::path base = pattern;
    const auto cache = base / "cache";
    struct Case {
        std::string startPath;
        std::optional<std::filesystem::path> created;  // none: refused
    };
    // The cache folder does not exist yet, so the first case must create it along with the folders
    // below. "/./Team" would stay inside the cache and is refused all the same. The last path is
    // given its length of 6 because a plain literal would end at the zero byte and become "/Te".
    const std::vector<Case> cases = {
        {"/Team/Projects", cache / "Team" / "Projects"},
        {"/", cache},
        {"/../outside", std::nullopt},
        {"/Team/../../outside", std::nullopt},
        {"/./Team", std::nullopt},
        {std::string("/Te\0am", 6), std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.startPath);
        auto created = OrvaneDriveMounter::createStartFolder(cache, test.startPath);
        EXPECT_EQ(created.has_value(), test.created.has_value());
        if (test.created) {
            struct stat status {};
            ASSERT_EQ(::stat(test.created->c_str(), &status), 0);
            // The mask drops the file type bits. For "/" this checks the cache folder itself,
            // which must also be open to its owner only.
            EXPECT_EQ(status.st_mode & 0777, 0700u);
        }
    }
    // Both paths with ".." would resolve to base/outside, right beside the cache, so listing one
    // level of base is enough to find them.
    std::vector<std::string> outside;
    for (const auto& entry : std::filesystem::directory_iterator(base))
        if (entry.path() != cache)
            outside.push_back(entry.path().string());
    EXPECT_TRUE(outside.empty()) << ::testing::PrintToString(outside);
    std::error_code error;
    std::filesystem::remove_all(base, error);
}

}  // namespace
