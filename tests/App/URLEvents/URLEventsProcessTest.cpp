// OrvaneConnect receives URLs through a second start of the program, as the desktop entry of its schemes
// starts it: the second start hands each URL to the running application and ends; the running one logs
// and handles it, and a single-sign-on code reaches no file of the home.
#include <gtest/gtest.h>

#include "Platform/Text/Base64.h"
#include "tests/EndToEnd/support/OrvaneConnectWorld.h"
#include "tests/support/WaitFor.h"

using namespace orvane_test;

namespace {

// The text of every regular file under the folder, each prefixed with its path.
std::string allFiles(const std::filesystem::path& folder)
{
    std::string text;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file(error))
            text += "== " + it->path().string() + "\n" + readAll(it->path()) + "\n";
    }
    return text;
}

std::optional<std::filesystem::path> findFile(const std::filesystem::path& folder, const std::string& name)
{
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().filename() == name)
            return it->path();
    }
    return std::nullopt;
}

}  // namespace

TEST(URLEventsProcess, SecondStartHandsItsURLsToTheRunningApplication)
{
    OrvaneConnectWorld world;
    world.seedLaunchedInstallation();
    ASSERT_TRUE(world.startApplication());
    ASSERT_TRUE(world.waitForPorts()) << world.applicationOutput();

    // The installation check registered the schemes in the world's home.
    auto entry = readAll(world.root() / "share" / "applications" / "com.orvane.OrvaneConnect.desktop");
    EXPECT_NE(entry.find("x-scheme-handler/orvanecollab;"), std::string::npos) << entry;

    auto command = nlohmann::json{{"cmd", "ident"}, {"path", "/nowhere/file.txt"}, {"url", "https://acme.orvane.com/"}};
    for (const auto& url : {std::string("orvane://login/oauth/success?authentication_code=CODE-4321"),
                            "orvanecollab:" + Base64::encode(command.dump())}) {
        ChildProcess second;
        ASSERT_TRUE(second.start(ORVANE_CONNECT_PATH, {url}, world.environment(), world.root() / "second.txt"));
        auto status = second.waitForExit(kProcessTimeout);
        ASSERT_TRUE(status) << "the second start did not end";
        EXPECT_EQ(*status, 0) << readAll(world.root() / "second.txt");
    }

    std::optional<std::filesystem::path> log;
    ASSERT_TRUE(waitFor([&] {
        log = findFile(world.root(), "url_events.log");
        return log && readAll(*log).find("No drive for local path: /nowhere/file.txt") != std::string::npos;
    }, kProcessTimeout)) << (log ? readAll(*log) : std::string("no url_events.log")) << world.applicationOutput();
    auto text = readAll(*log);
    EXPECT_NE(text.find("orvane://login/oauth/success"), std::string::npos) << text;
    EXPECT_NE(text.find("orvanecollab"), std::string::npos) << text;
    EXPECT_EQ(::kill(world.application.pid(), 0), 0) << "the running application ended";

    ASSERT_EQ(::kill(world.application.pid(), SIGTERM), 0);
    ASSERT_TRUE(world.application.waitForExit(kProcessTimeout));
    EXPECT_EQ(allFiles(world.root()).find("CODE-4321"), std::string::npos);
}

TEST(URLEventsProcess, FirstStartWithAURLHandlesItOnceItsDrivesAreReconnected)
{
    OrvaneConnectWorld world;
    world.seedLaunchedInstallation();
    auto command = nlohmann::json{{"cmd", "startcollab"}, {"path", "/first/start.txt"}, {"url", "https://acme.orvane.com/"}};
    ASSERT_TRUE(world.application.start(ORVANE_CONNECT_PATH, {"orvanecollab:" + Base64::encode(command.dump())},
                                        world.environment(), world.root() / "application.txt"));
    std::optional<std::filesystem::path> log;
    ASSERT_TRUE(waitFor([&] {
        log = findFile(world.root(), "url_events.log");
        return log && readAll(*log).find("No drive for local path: /first/start.txt") != std::string::npos;
    }, kProcessTimeout)) << (log ? readAll(*log) : std::string("no url_events.log")) << world.applicationOutput();
    EXPECT_EQ(::kill(world.application.pid(), 0), 0) << "the application ended";
    ASSERT_EQ(::kill(world.application.pid(), SIGTERM), 0);
    EXPECT_TRUE(world.application.waitForExit(kProcessTimeout));
}
