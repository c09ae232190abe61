// The offline-folder and sync calls reach the application as one call each, with every argument present
// (absent texts as "") and the paths passed through unchanged. The test waits for every answer before it
// closes the client, so no callback of its calls runs after it (inside another test of the program).
#include <condition_variable>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClientFactory.h"
#include "FileSystem/Lifecycle/OrvaneDriveClientOfflineCalls.h"
#include "tests/support/FakeApplicationIPC/FakeApplicationIPC.h"

namespace {

using Calls = OrvaneDriveClientOfflineCalls;

// Works from a table whose rows pair a closure that makes one call with the method and params the
// application must record for it. All closures run first; the recorded calls are then compared row
// by row, and last the answers are counted.
TEST(OrvaneDriveClientOfflineCalls, SendOneCallEachWithEveryArgument)
{
    // mkdtemp replaces the six X characters in place, so the name sits in a mutable string and
    // `folder` is taken from it only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-offline-calls-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    std::filesystem::path folder = pattern;
    {
        auto application = FakeApplicationIPC::start(folder);
        ASSERT_TRUE(application);
        auto configuration = DKIPCTransportConfiguration::configuration(
            application->apiEndpoint(), application->notifyEndpoint(), DKIPCTransportConfiguration::client);
        auto client = OrvaneDriveClientFactory::clientWithTransportConfiguration(configuration);
        ASSERT_TRUE(client->connect());

        // Two plain strings in braces make a JSON array, while the nested pairs below, such as
        // {{"driveId", "d"}}, make an object.
        nlohmann::json paths = {"/Team/a", "/Team/b"};
        // Shared with the callbacks, which run on the client's callbacks queue.
        struct Answers {
            std::mutex mutex;
            std::condition_variable changed;
            std::size_t replies = 0;
            std::vector<std::string> failures;
        };
        // Both callbacks hold a copy of this pointer, so the counters outlive the test body if an
        // ASSERT leaves it early while an answer is still due.
        auto answers = std::make_shared<Answers>();
        auto success = [answers](const nlohmann::json&) {
            std::lock_guard lock(answers->mutex);
            ++answers->replies;
            answers->changed.notify_all();
        };
        // A failure counts as an answer too, so the wait below ends without using up its time, and
        // the kept text shows in the final comparison.
        auto failure = [answers](const Error& error) {
            std::lock_guard lock(answers->mutex);
            answers->failures.push_back(error.description());
            answers->changed.notify_all();
        };
        // Building the table sends nothing. The closures refer to the locals above, so they must
        // run within this scope. A row that passes std::nullopt expects "" under its key, not a
        // missing key.
        const std::vector<std::pair<std::function<void()>, FakeApplicationIPC::Call>> cases = {
            {[&] { Calls::loadAllSubscribedPaths(*client, "d", success, failure); },
             {"offline_loadSubscribedPaths", {{"driveId", "d"}}}},
            {[&] { Calls::subscribePath(*client, paths, "d", success, failure); },
             {"offline_subscribePaths", {{"paths", paths}, {"driveId", "d"}}}},
            {[&] { Calls::unsubscribePath(*client, paths, std::nullopt, success, failure); },
             {"offline_unsubscribePath", {{"paths", paths}, {"driveId", ""}}}},
            {[&] { Calls::includePath(*client, paths, "d", success, failure); },
             {"offline_includePaths", {{"paths", paths}, {"driveId", "d"}}}},
            {[&] { Calls::excludePath(*client, paths, "d", success, failure); },
             {"offline_excludePath", {{"paths", paths}, {"driveId", "d"}}}},
            {[&] { Calls::connectFolder(*client, "/home/jo/x", success, failure); },
             {"offline_connectFolder", {{"path", "/home/jo/x"}}}},
            {[&] { Calls::disconnectFolder(*client, "/home/jo/x", std::nullopt, "d", success, failure); },
             {"offline_disconnectFolder", {{"localPath", "/home/jo/x"}, {"cloudPath", ""}, {"driveId", "d"}}}},
            {[&] { Calls::loadAllSynced(*client, "d", success, failure); },
             {"offline_loadAllSyncedPaths", {{"driveId", "d"}}}},
            {[&] { Calls::loadConnectedFolders(*client, "d", success, failure); },
             {"offline_loadConnectedFolders", {{"driveId", "d"}}}},
            {[&] { Calls::loadVortiqSyncedFolders(*client, "d", success, failure); },
             {"drives_load_vortiq_synced_folders", {{"driveId", "d"}}}},
            {[&] { Calls::triggerSyncForDriveId(*client, "d", success, failure); },
             {"drives_trigger_sync", {{"driveId", "d"}}}},
        };
        for (auto& testCase : cases)
            testCase.first();
        // An ASSERT, because the loop below indexes `calls` up to the number of rows and a shorter
        // list would be read past its end.
        ASSERT_TRUE(application->waitFor([&](const auto& calls) { return calls.size() == cases.size(); },
                                         std::chrono::seconds(20)));
        auto calls = application->calls();
        for (std::size_t index = 0; index < cases.size(); ++index) {
            EXPECT_EQ(calls[index].method, cases[index].second.method);
            // Whole JSON objects are compared: an extra or missing key fails as a wrong value
            // does, but key order does not matter.
            EXPECT_EQ(calls[index].params, cases[index].second.params) << calls[index].method;
        }
        // Every call answered before the client closes: a call still running at close would fail later,
        // on the callbacks queue.
        {
            std::unique_lock lock(answers->mutex);
            // With eleven rows, ten replies and one failure end the wait, and the two checks after
            // it then show which kind was wrong. The mutex stays held while they read and is
            // released before close().
            EXPECT_TRUE(answers->changed.wait_for(lock, std::chrono::seconds(20), [&] {
                return answers->replies + answers->failures.size() == cases.size();
            }));
            EXPECT_EQ(answers->replies, cases.size());
            EXPECT_EQ(answers->failures, std::vector<std::string>{});
        }
        client->close();
    }
    // Runs after the inner scope has destroyed the client and the fake application that was
    // started on this folder.
    std::filesystem::remove_all(folder);
}

}  // namespace
