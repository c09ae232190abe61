// The cloud file system while the service holds the request one call needs (it answers late, as a stalled
// service does): the call returns within its bound, the folder's other names answer at once meanwhile,
// and what a call handed to the background completes once the service answers again. A name removed while
// its batched delete waits can be taken again at once, by an item of either kind.
#include <fcntl.h>

#include <algorithm>

#include "tests/FileSystem/Volume/OrvaneFuse/HeldCallsFixture.h"
#include "tests/support/WaitFor.h"

using namespace heldcalls;

namespace {

constexpr auto kRequestBound = std::chrono::duration_cast<std::chrono::milliseconds>(kRequestTimeout) + kSlack;

// One held call: what the service holds, the call, and how long the call may take.
struct HeldCall {
    const char* name;
    const char* method;
    std::string path;  // the request path the service holds
    bool once;         // only the call's own request is held (the others' requests to it are answered)
    bool relist;       // the folder's cached listing is dropped first, so that the call asks the service
    std::function<int(OrvaneFuse&)> call;  // the error number it answers (0: done)
    std::chrono::milliseconds bound;
    const char* gone = nullptr;  // a name the folder no longer lists meanwhile
    const char* readBefore = nullptr;  // a file read whole (its copy downloaded) before the service holds
};

void PrintTo(const HeldCall& held, std::ostream* out) { *out << held.name; }

int errorOf(const Status& status) { return status ? 0 : status.error().code; }

template <typename T>
int errorOf(const Expected<T>& result)
{
    return result ? 0 : result.error().code;
}

std::vector<HeldCall> heldCalls()
{
    return {
        // Handed to the batched deletes: nothing waits for the service on the request thread.
        {"unlink", "DELETE", "/api/v1/fs/Docs/a.txt", false, false,
         [](OrvaneFuse& fuse) { return errorOf(fuse.removeItemAtPath("/Docs/a.txt")); }, kAtOnce, "a.txt"},
        {"readdir", "GET", "/api/v1/fs/Docs", true, true,
         [](OrvaneFuse& fuse) { return errorOf(fuse.contentsOfDirectoryAtPath("/Docs")); }, kRequestBound},
        // The user's rights in the folder are asked before a file is made.
        {"create", "GET", "/rest/public/FsMeta/1.0/Docs", true, false,
         [](OrvaneFuse& fuse) {
             auto created = fuse.createFileAtPath("/Docs/new.txt", {}, O_CREAT | O_RDWR);
             if (created)
                 fuse.releaseFileAtPath("/Docs/new.txt", *created);
             return errorOf(created);
         },
         kRequestBound},
        {"rename", "POST", "/api/v1/fs/Docs/a.txt", true, false,
         [](OrvaneFuse& fuse) { return errorOf(fuse.moveItemAtPath("/Docs/a.txt", "/Docs/c.txt", FuseMoveOptions::none)); },
         kRequestBound},
        {"mkdir", "POST", "/rest/public/1.0/fsi/contents", true, false,
         [](OrvaneFuse& fuse) { return errorOf(fuse.createDirectoryAtPath("/Docs/New", {})); }, kRequestBound},
        // A file read before is opened again: the service is asked whether a newer version exists.
        {"open of a file read before", "POST", "/rest/public/1.0/fsi", true, false,
         [](OrvaneFuse& fuse) {
             auto open = fuse.openFileAtPath("/Docs/a.txt", O_RDONLY);
             if (open)
                 fuse.releaseFileAtPath("/Docs/a.txt", *open);
             return errorOf(open);
         },
         kRequestBound, nullptr, "/Docs/a.txt"},
        // A name the folder does not have, once its listing is old.
        {"lookup of a missing name", "GET", "/api/v1/fs/Docs", true, true,
         [](OrvaneFuse& fuse) { return errorOf(fuse.attributesOfItemAtPath("/Docs/missing", nullptr)); }, kRequestBound},
    };
}

// Calls on other names of the folder, each answered without waiting for the held request.
struct OtherCall {
    const char* name;
    std::function<int(OrvaneFuse&)> call;
};

std::vector<OtherCall> otherCalls()
{
    return {
        {"stat b.txt", [](OrvaneFuse& fuse) { return errorOf(fuse.attributesOfItemAtPath("/Docs/b.txt", nullptr)); }},
        {"ls Docs", [](OrvaneFuse& fuse) { return errorOf(fuse.contentsOfDirectoryAtPath("/Docs")); }},
        {"ls Docs/Sub", [](OrvaneFuse& fuse) { return errorOf(fuse.contentsOfDirectoryAtPath("/Docs/Sub")); }},
        {"create other.txt",
         [](OrvaneFuse& fuse) {
             auto created = fuse.createFileAtPath("/Docs/other.txt", {}, O_CREAT | O_RDWR);
             if (created)
                 fuse.releaseFileAtPath("/Docs/other.txt", *created);
             return errorOf(created);
         }},
        {"mkdir Other", [](OrvaneFuse& fuse) { return errorOf(fuse.createDirectoryAtPath("/Docs/Other", {})); }},
        {"mv b.txt b2.txt",
         [](OrvaneFuse& fuse) { return errorOf(fuse.moveItemAtPath("/Docs/b.txt", "/Docs/b2.txt", FuseMoveOptions::none)); }},
    };
}

class HeldCallsTest : public HeldCallsFixture, public ::testing::WithParamInterface<HeldCall> {};

int createFile(OrvaneFuse& fuse, const std::string& path)
{
    auto created = fuse.createFileAtPath(path, {}, O_CREAT | O_RDWR);
    if (created)
        fuse.releaseFileAtPath(path, *created);
    return errorOf(created);
}

bool isFolder(const std::filesystem::path& path) { return std::filesystem::is_directory(path); }
bool isFile(const std::filesystem::path& path) { return std::filesystem::is_regular_file(path); }

// A name removed and taken again before the batched delete runs: the steps (each answers 0), and the
// cloud's folder ("root") after the run.
struct RemovedName {
    const char* name;
    std::vector<std::function<int(OrvaneFuse&)>> steps;
    std::function<bool(const std::filesystem::path& root)> cloudAfterTheRun;
};

void PrintTo(const RemovedName& removed, std::ostream* out) { *out << removed.name; }

int removeSub(OrvaneFuse& fuse)
{
    auto removed = fuse.removeItemAtPath("/Docs/Sub/deep.txt");
    return removed ? errorOf(fuse.removeDirectoryAtPath("/Docs/Sub")) : errorOf(removed);
}

std::vector<RemovedName> removedNames()
{
    return {
        {"folder moved onto a removed folder",
         {removeSub, [](OrvaneFuse& fuse) { return errorOf(fuse.createDirectoryAtPath("/Docs/New", {})); },
          [](OrvaneFuse& fuse) { return errorOf(fuse.moveItemAtPath("/Docs/New", "/Docs/Sub", FuseMoveOptions::none)); }},
         [](const std::filesystem::path& root) {
             return isFolder(root / "Docs/Sub") && !isFolder(root / "Docs/New") && !isFile(root / "Docs/Sub/deep.txt");
         }},
        {"folder made where a file was removed",
         {[](OrvaneFuse& fuse) { return errorOf(fuse.removeItemAtPath("/Docs/a.txt")); },
          [](OrvaneFuse& fuse) { return errorOf(fuse.createDirectoryAtPath("/Docs/a.txt", {})); }},
         [](const std::filesystem::path& root) { return isFolder(root / "Docs/a.txt"); }},
        {"file made where a folder was removed",
         {removeSub, [](OrvaneFuse& fuse) { return createFile(fuse, "/Docs/Sub"); }},
         [](const std::filesystem::path& root) { return !isFolder(root / "Docs/Sub"); }},
        // A save: the new version is written under another name, the old one removed, the new one renamed;
        // it is uploaded over the removed file (the upload engine is a recorder here), which stays.
        {"new version renamed onto the removed file",
         {[](OrvaneFuse& fuse) { return createFile(fuse, "/Docs/.a.txt.new"); },
          [](OrvaneFuse& fuse) { return errorOf(fuse.removeItemAtPath("/Docs/a.txt")); },
          [](OrvaneFuse& fuse) { return errorOf(fuse.moveItemAtPath("/Docs/.a.txt.new", "/Docs/a.txt", FuseMoveOptions::none)); }},
         [](const std::filesystem::path& root) { return isFile(root / "Docs/a.txt"); }},
        // Uploaded over the removed file (the upload engine is a recorder here); the moved file goes.
        {"file moved exclusively onto a removed file",
         {[](OrvaneFuse& fuse) { return errorOf(fuse.removeItemAtPath("/Docs/b.txt")); },
          [](OrvaneFuse& fuse) { return errorOf(fuse.moveItemAtPath("/Docs/a.txt", "/Docs/b.txt", FuseMoveOptions::exclusive)); }},
         [](const std::filesystem::path& root) { return isFile(root / "Docs/b.txt") && !isFile(root / "Docs/a.txt"); }},
    };
}

// Batched deletes that wait until the test sends them.
class RemovedNamesTest : public HeldCallsFixture, public ::testing::WithParamInterface<RemovedName> {
protected:
    std::chrono::milliseconds deleteWait() const override { return std::chrono::hours(1); }
};

}  // namespace

TEST_P(HeldCallsTest, ReturnsWithinItsBoundWhileTheFolderAnswersAtOnce)
{
    const auto& held = GetParam();
    if (held.readBefore) {
        auto open = m_fuse->openFileAtPath(held.readBefore, O_RDONLY);
        ASSERT_TRUE(open) << open.error().message;
        char bytes[64];
        ASSERT_TRUE(m_fuse->readFileAtPath(held.readBefore, *open, bytes, sizeof bytes, 0));
        m_fuse->releaseFileAtPath(held.readBefore, *open);
        ASSERT_TRUE(waitFor([&] { return m_downloaded->downloadedFileAtPath(held.readBefore).has_value(); }, std::chrono::seconds(20)));
    }
    if (held.relist)
        m_listing->clearCacheForPath("/Docs");
    hold(held.method, held.path, held.once);

    int answer = -1;
    auto took = std::async(std::launch::async, [&] { return timed([&] { answer = held.call(*m_fuse); }); });
    ASSERT_TRUE(m_cloud->waitForHeldRequests(1, std::chrono::seconds(20))) << "the service never saw the request";

    for (const auto& other : otherCalls()) {
        int error = -1;
        auto elapsed = timed([&] { error = other.call(*m_fuse); });
        EXPECT_EQ(error, 0) << other.name;
        EXPECT_LT(elapsed, kAtOnce) << other.name << " waited behind the held " << held.name;
    }
    if (held.gone) {
        auto names = m_fuse->contentsOfDirectoryAtPath("/Docs");
        ASSERT_TRUE(names);
        EXPECT_EQ(std::count(names->begin(), names->end(), held.gone), 0) << held.gone << " is listed";
    }
    EXPECT_FALSE(m_cloud->heldRequests().empty()) << "the service answered before the other calls were made";

    auto elapsed = took.get();
    EXPECT_LT(elapsed, held.bound) << held.name << " waited " << elapsed.count() << " ms";
    if (held.gone) {
        EXPECT_EQ(answer, 0);
        // The service answers again: the work handed to the background completes.
        serviceReturns();
        EXPECT_TRUE(waitFor([&] { return !std::filesystem::exists(m_dir / "root/Docs/a.txt"); }, std::chrono::seconds(15)));
        EXPECT_TRUE(waitFor([&] {
            auto calls = m_deleted->calls();
            return std::find(calls.begin(), calls.end(), "deleted /Docs/a.txt") != calls.end();
        }));
        auto calls = m_deleted->calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "refused /Docs/a.txt"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(ServiceHolds, HeldCallsTest, ::testing::ValuesIn(heldCalls()),
                         [](const ::testing::TestParamInfo<HeldCall>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST_P(RemovedNamesTest, IsTakenAgainAtOnceAndKeptByTheBatchedDelete)
{
    const auto& steps = GetParam().steps;
    for (std::size_t index = 0; index < steps.size(); ++index)
        ASSERT_EQ(steps[index](*m_fuse), 0) << "step " << index + 1;
    m_deletes->flush();
    EXPECT_TRUE(GetParam().cloudAfterTheRun(m_dir / "root"));
    auto calls = m_deleted->calls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const auto& call) { return call.starts_with("refused"); }), 0);
}

INSTANTIATE_TEST_SUITE_P(BeforeTheBatchRuns, RemovedNamesTest, ::testing::ValuesIn(removedNames()),
                         [](const ::testing::TestParamInfo<RemovedName>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });
