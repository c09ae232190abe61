// The file-manager actions on the product's main road, with real processes: the fake cloud, OrvaneConnect,
// the real OrvaneDriveFS and its mount, and the extension's side of the "uiaction_" calls over the
// application's real ZeroMQ socket. The desktop's clipboard program and opener are stand-ins first on the
// application's PATH that write down what they were given: a copied link reaches the clipboard (with its
// password when the cloud protects it), view in cloud hands the cloud's page to the opener, and a partner
// action listed for a selection opens the partner's page.
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <future>

#include <gtest/gtest.h>

#include "FinderExtension/Connection/DKDataConnectorMonitor.h"
#include "FinderExtension/Service/DKFinderActionCalls.h"
#include "tests/EndToEnd/support/RealDaemonWorld.h"

using namespace orvane_test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLabel = "Demo";
constexpr auto kCallTimeout = std::chrono::seconds(30);

bool writeProgram(const fs::path& path, const std::string& script)
{
    std::ofstream file(path, std::ios::trunc);
    file << script;
    file.close();
    return !file.fail() && ::chmod(path.c_str(), 0700) == 0;
}

// The reply of one call, or the failure's description prefixed with "failure: ".
struct Reply {
    std::optional<nlohmann::json> result;
    std::string failure;
};

class FinderActionsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(world.cloudFolder() / "Docs");
        std::ofstream(world.cloudFolder() / "Docs" / "plan.txt") << "Quarterly plan\n";
        std::ofstream(world.cloudFolder() / "Docs" / "report.docx") << "report";
        const fs::path bin = world.root() / "bin";
        fs::create_directories(bin);
        ASSERT_TRUE(writeProgram(bin / "xclip", "#!/bin/sh\ncat > '" + clipboardFile().string() + ".part' && mv '" +
                                                    clipboardFile().string() + ".part' '" + clipboardFile().string() + "'\n"));
        ASSERT_TRUE(writeProgram(bin / "wl-copy", "#!/bin/sh\nexec xclip\n"));
        ASSERT_TRUE(writeProgram(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + openedFile().string() + "'\n"));
        ASSERT_TRUE(world.startCloud());
        // The world's user (id 7) has one partner action for documents.
        world.cloud().setPartnerIntegrations(
            "7", {{"context_menu",
                   {{{"appId", "officeapp"}, {"id", "openDoc"}, {"text", "Open in Office"}, {"extensions", {"docx"}}}}}});
        world.prependToPath(bin);
        ASSERT_TRUE(world.startApplication());
        ASSERT_TRUE(world.addDrive(kLabel));
        ASSERT_TRUE(world.waitForMountedDaemon(kLabel)) << "no daemon mounted the drive";
        m_driveId = world.listedDrive(kLabel).value("driveId", std::string());
        ASSERT_FALSE(m_driveId.empty());
        auto ports = nlohmann::json::parse(readAll(world.supportFolder() / "ipcPorts.json"), nullptr, false);
        m_client = DKDataConnectorMonitor::createNewClientWithConfiguration(ports);
        ASSERT_TRUE(m_client) << ports.dump();
        ASSERT_TRUE(m_client->connect());
    }

    void TearDown() override
    {
        if (m_client)
            m_client->close();
    }

    std::string applicationOutput() const { return readAll(world.root() / "application.txt"); }
    fs::path clipboardFile() const { return world.root() / "clipboard.txt"; }
    fs::path openedFile() const { return world.root() / "opened.txt"; }

    // Runs one call of the extension's side and waits (bounded) for its answer.
    Reply call(const std::function<void(DKFinderActionCalls::Success, DKFinderActionCalls::Failure)>& start)
    {
        auto promise = std::make_shared<std::promise<Reply>>();
        auto once = std::make_shared<std::once_flag>();
        start(
            [promise, once](const nlohmann::json& result) {
                std::call_once(*once, [&] { promise->set_value({result, ""}); });
            },
            [promise, once](const Error& error) {
                std::call_once(*once, [&] { promise->set_value({std::nullopt, "failure: " + error.description()}); });
            });
        auto future = promise->get_future();
        if (future.wait_for(kCallTimeout) != std::future_status::ready)
            return {std::nullopt, "failure: no answer"};
        return future.get();
    }

    bool logged(const std::string& message) const
    {
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(world.supportFolder() / "Logs", error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error))
            if (it->is_regular_file(error) && readAll(it->path()).find(message) != std::string::npos)
                return true;
        return applicationOutput().find(message) != std::string::npos;
    }

    RealDaemonWorld world;
    std::string m_driveId;
    std::shared_ptr<OrvaneDriveClient> m_client;
};

const nlohmann::json kOk = {{"status", "ok"}};

TEST_F(FinderActionsEndToEnd, CopyLinkReachesTheClipboardAndViewInCloudOpensTheCloudsPage)
{
    auto copied = call([&](auto success, auto failure) {
        DKFinderActionCalls::didClickCopyLinkActionForPath(*m_client, "/Docs/plan.txt", false, m_driveId, success, failure);
    });
    ASSERT_TRUE(copied.result) << copied.failure << "\n" << applicationOutput();
    EXPECT_EQ(*copied.result, kOk);
    std::string clipboard;
    ASSERT_TRUE(waitFor([&] { return !(clipboard = readAll(clipboardFile())).empty(); }, kRealProcessTimeout, 100ms))
        << applicationOutput();
    EXPECT_TRUE(clipboard.starts_with(world.cloud().baseURL() + "/l/")) << clipboard;
    EXPECT_EQ(clipboard.find('\n'), std::string::npos) << "a link without a password is the link alone";
    ASSERT_EQ(world.cloud().requestsTo("/api/v1/links", "POST").size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(world.cloud().requestsTo("/api/v1/links", "POST")[0].body)["path"], "/Docs/plan.txt");
    EXPECT_TRUE(waitFor([&] { return logged("Success calling UIAction."); }, kRealProcessTimeout, 100ms));
    // The user is told the link was copied (the notification is logged as it is posted).
    EXPECT_TRUE(waitFor([&] { return logged("Link copied to clipboard."); }, kRealProcessTimeout, 100ms));

    // A protected link: its password goes to the clipboard with the item's name, never to a log.
    world.cloud().addFault({.method = "POST", .path = "/api/v1/links", .status = 200, .times = 1,
                            .body = R"({"links": [{"url": "https://cloud.example/l/77"}], "password": "Zebra-Staple-42",
                                        "accessibility": "password"})"});
    fs::remove(clipboardFile());
    copied = call([&](auto success, auto failure) {
        DKFinderActionCalls::didClickCopyLinkActionForPath(*m_client, "/Docs/plan.txt", false, m_driveId, success, failure);
    });
    ASSERT_TRUE(copied.result) << copied.failure;
    ASSERT_TRUE(waitFor([&] { return !(clipboard = readAll(clipboardFile())).empty(); }, kRealProcessTimeout, 100ms));
    EXPECT_EQ(clipboard, "plan.txt\nPassword: Zebra-Staple-42\nhttps://cloud.example/l/77");

    auto viewed = call([&](auto success, auto failure) {
        DKFinderActionCalls::didClickViewInCloudActionForPath(*m_client, "/Docs/plan.txt", false, m_driveId, success, failure);
    });
    ASSERT_TRUE(viewed.result) << viewed.failure;
    EXPECT_EQ(*viewed.result, kOk);
    std::string opened;
    ASSERT_TRUE(waitFor([&] { return !(opened = readAll(openedFile())).empty(); }, kRealProcessTimeout, 100ms))
        << applicationOutput();
    EXPECT_TRUE(opened.starts_with(world.cloud().baseURL() + "/navigate/preview?path=")) << opened;

    EXPECT_FALSE(logged("Zebra-Staple-42")) << "the link's password is in a log";
}

TEST_F(FinderActionsEndToEnd, TheExtensionGetsItsTextsAndACallForAnotherDriveFails)
{
    auto pack = call([&](auto success, auto failure) { DKFinderActionCalls::loadLanguagePack(*m_client, success, failure); });
    ASSERT_TRUE(pack.result) << pack.failure;
    EXPECT_EQ((*pack.result)["finderExtensionLanguagePack"].size(), 23u);
    auto level = call([&](auto success, auto failure) { DKFinderActionCalls::loadLogLevel(*m_client, success, failure); });
    ASSERT_TRUE(level.result) << level.failure;
    EXPECT_TRUE((*level.result)["level"] == 400 || (*level.result)["level"] == 500) << level.result->dump();

    // A drive the application has not mounted: the empty reply reaches the failure callback, nothing is asked.
    auto other = call([&](auto success, auto failure) {
        DKFinderActionCalls::didClickCopyLinkActionForPath(*m_client, "/Docs/plan.txt", false, "no-such-drive", success, failure);
    });
    EXPECT_FALSE(other.result);
    auto search = call([&](auto success, auto failure) {
        DKFinderActionCalls::didClickSearchActionForPath(*m_client, "/Docs", m_driveId, success, failure);
    });
    ASSERT_TRUE(search.result) << search.failure;
    EXPECT_EQ(*search.result, kOk);
    EXPECT_TRUE(world.cloud().requestsTo("/api/v1/links").empty());
    EXPECT_TRUE(waitFor([&] { return logged("Search in folder asked"); }, kRealProcessTimeout, 100ms));

    // The direct link names the item's cloud id on the drive's domain; no link is asked of the cloud.
    auto direct = call([&](auto success, auto failure) {
        DKFinderActionCalls::didClickCopyDirectLinkActionForPath(*m_client, "/Docs/plan.txt", false, m_driveId, success, failure);
    });
    ASSERT_TRUE(direct.result) << direct.failure;
    std::string clipboard;
    ASSERT_TRUE(waitFor([&] { return !(clipboard = readAll(clipboardFile())).empty(); }, kRealProcessTimeout, 100ms))
        << applicationOutput();
    EXPECT_TRUE(clipboard.starts_with("https://" + world.domain() + "/navigate/file/")) << clipboard;
    EXPECT_GT(clipboard.size(), ("https://" + world.domain() + "/navigate/file/").size()) << clipboard;
    EXPECT_TRUE(world.cloud().requestsTo("/api/v1/links").empty());
}

TEST_F(FinderActionsEndToEnd, APartnerActionOfTheSelectionOpensThePartnersPage)
{
    // The definitions arrive once the drive is mounted; until then the list is empty.
    nlohmann::json entries;
    ASSERT_TRUE(waitFor(
        [&] {
            auto loaded = call([&](auto success, auto failure) {
                DKFinderActionCalls::loadIntegrationActionsForSelectedItems(*m_client, {"/Docs/report.docx"}, m_driveId, success,
                                                                            failure);
            });
            if (loaded.result)
                entries = (*loaded.result)["partnerIntegrationActions"];
            return entries.is_array() && !entries.empty();
        },
        kRealProcessTimeout, 500ms))
        << applicationOutput();
    ASSERT_EQ(entries.size(), 1u) << entries.dump();
    EXPECT_EQ(entries[0]["entryActionId"], "openDoc");
    EXPECT_EQ(entries[0]["enabled"], true);
    // A text file has no partner action.
    auto plain = call([&](auto success, auto failure) {
        DKFinderActionCalls::loadIntegrationActionsForSelectedItems(*m_client, {"/Docs/plan.txt"}, m_driveId, success, failure);
    });
    ASSERT_TRUE(plain.result) << plain.failure;
    EXPECT_EQ((*plain.result)["partnerIntegrationActions"], nlohmann::json::array());

    // The entry goes back as the selection's action: the cloud is asked for the document, the page opens.
    auto again = call([&](auto success, auto failure) {
        DKFinderActionCalls::loadIntegrationActionsForSelectedItems(*m_client, {"/Docs/report.docx"}, m_driveId, success, failure);
    });
    ASSERT_TRUE(again.result) << again.failure;
    auto invoked = call([&](auto success, auto failure) {
        DKFinderActionCalls::didClickIntegrationAction(*m_client, entries[0], m_driveId, success, failure);
    });
    ASSERT_TRUE(invoked.result) << invoked.failure;
    EXPECT_EQ(*invoked.result, kOk);
    ASSERT_TRUE(waitFor([&] { return world.cloud().partnerInvocations().size() == 1; }, kRealProcessTimeout, 100ms));
    auto body = world.cloud().partnerInvocations()[0]["body"];
    EXPECT_EQ(body["integrationId"], "openDoc");
    EXPECT_EQ(body["files"].size(), 1u) << body.dump();
    EXPECT_EQ(body["folders"], nlohmann::json::array());
    std::string opened;
    ASSERT_TRUE(waitFor([&] { return !(opened = readAll(openedFile())).empty(); }, kRealProcessTimeout, 100ms))
        << applicationOutput();
    EXPECT_TRUE(opened.starts_with(world.cloud().baseURL() + "/apps/officeapp/open?integration=openDoc")) << opened;
}

}  // namespace
