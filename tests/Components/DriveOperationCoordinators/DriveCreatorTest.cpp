// Drive creation from real sign-ins against the fake cloud (HTTP on 127.0.0.1): the drive and token built
// from the login, the start path checked with the service, the save and the connection through the fake
// daemon over the real IPC server; shared tokens for a second drive of a known user; pending drives
// completed along with a login.
#include <gtest/gtest.h>

#include <future>

#include "Components/Authentication/Requesters/LoginRequestersFactory.h"
#include "Components/DriveOperationCoordinators/DKCloudPathValidator.h"
#include "Components/DriveOperationCoordinators/DKDriveCreator.h"
#include "Components/DriveOperationCoordinators/DKDriveLabelProvider.h"
#include "Components/DriveOperationCoordinators/OVMountPoint.h"
#include "Modules/Networking/Internal/APIClient/BackendService/BackendFactory.h"
#include "tests/Components/DriveOperationCoordinators/ConnectorTestSupport.h"
#include "tests/support/FakeCloud/FakeCloud.h"

using namespace std::chrono_literals;
using namespace connectortest;

namespace {

struct Created {
    bool success = false;
    std::optional<std::string> mountPoint;
};

class CreatorWorld {
public:
    CreatorWorld() : world("normal")
    {
        auto started = fakecloud::FakeCloud::start({.root = world.file("cloud"), .keepAliveTimeout = std::chrono::seconds(1)});
        if (!started)
            return;
        cloud = std::move(*started);
        cloud->addUser("ann", "pw", 42);
        std::filesystem::create_directories(world.file("cloud") / "Projects");
        std::ofstream(world.file("cloud") / "notes.txt") << "n";
        domainURL = cloud->baseURL();
        auto service = world.service;
        auto labels = std::make_shared<DKDriveLabelProvider>([service](const std::string& label) { return service->isLabelUnique(label); });
        std::string baseURL = cloud->baseURL();
        auto validator = std::make_shared<DKCloudPathValidator>([baseURL](const Drive&, const Token& token) {
            auto configuration = std::make_shared<BackendConfiguration>(
                baseURL, std::optional<HeaderMap>(HeaderMap{{"Authorization", "OAUTH oauth_token=" + token.accessToken + ",oauth_version=2.0"}}),
                BackendType::cloud);
            return BackendFactory::backend(configuration, {}, nullptr, {});
        });
        DKDriveCreator::Collaborators parts;
        parts.drivesService = world.service;
        parts.driveConnector = world.connector;
        parts.offlinePath = [folder = world.file("sync")](const std::string&, const std::string& uuid) {
            return std::optional<std::string>((folder / uuid).string());
        };
        parts.driveLabelProvider = labels;
        parts.cloudPathValidator = validator;
        parts.mountPoint = std::make_shared<OVMountPoint>(world.file("Orvane"));
        parts.completionQueue = DispatchQueue::createSerial("test.creator.completions");
        creator = DKDriveCreator::create(parts);
    }

    // Signs in through the login layer's requesters and answers the payload.
    std::optional<AuthPayload> signIn(const std::string& user, const std::string& password)
    {
        auto factory = LoginRequestersFactory::factory("device-7", {}, {}, SignInServiceSettings{cloud->baseURL(), cloud->baseURL()});
        auto requester = factory->authorizationRequester(cloud->baseURL());
        std::promise<std::optional<std::string>> code;
        requester->authCode(user, password, [&](auto result) { code.set_value(result ? std::optional(*result) : std::nullopt); });
        auto authCode = code.get_future().get();
        if (!authCode)
            return std::nullopt;
        std::promise<std::optional<AuthPayload>> payload;
        requester->accessToken(*authCode, [&](auto result) { payload.set_value(result ? std::optional(*result) : std::nullopt); });
        return payload.get_future().get();
    }

    LoginContextPtr context(std::string id, std::optional<std::string> label, std::optional<std::string> startPath,
                            std::optional<AuthPayload> payload, const std::string& user, const std::string& domain)
    {
        auto context = std::make_shared<LoginContext>(std::move(id), LoginIntent::newDrive, std::move(label), std::move(startPath));
        context->setUsername(Username::plain(user));
        context->setInputDomainUrl(domain);
        context->setDomain(Domain{.name = "Fake", .url = domain, .workgroup = "fake"});
        context->setAuthPayload(std::move(payload));
        return context;
    }

    Created add(const LoginContextPtr& context, bool pending = false)
    {
        std::promise<Created> done;
        auto completion = [&](bool success, std::optional<std::string> mountPoint) { done.set_value({success, mountPoint}); };
        if (pending)
            creator->completePendingDriveWithLoginContext(context, completion);
        else
            creator->addDriveWithLoginContext(context, completion);
        auto future = done.get_future();
        EXPECT_EQ(future.wait_for(60s), std::future_status::ready);
        return future.get();
    }

    ConnectorWorld world;
    std::unique_ptr<fakecloud::FakeCloud> cloud;
    std::string domainURL;
    std::shared_ptr<DKDriveCreator> creator;
};

}  // namespace

TEST(DriveCreator, SignedInLoginIsSavedWithItsTokenCheckedStartPathAndConnected)
{
    CreatorWorld world;
    ASSERT_TRUE(world.cloud && world.world.started);
    auto payload = world.signIn("ann", "pw");
    ASSERT_TRUE(payload && payload->accessToken);

    // A start path that exists as a folder is kept; one that is a file is dropped, the drive still made.
    // The service answers the kind in lower case ("folder"), and may spell the path its own way.
    world.cloud->addFault({.method = "POST", .path = "/rest/public/1.0/fsi", .status = 200, .times = 1,
                           .body = nlohmann::json{{"path", "/Projects"}, {"type", "folder"}}.dump()});
    world.cloud->addFault({.method = "POST", .path = "/rest/public/1.0/fsi", .status = 200, .times = 1,
                           .body = nlohmann::json{{"path", "/notes.txt"}, {"type", "file"}}.dump()});
    struct Case {
        const char* id;
        const char* startPath;
        const char* expectedStartPath;
    };
    for (auto [id, startPath, expectedStartPath] : {Case{"NEW-1", "/projects", "/Projects"}, Case{"NEW-2", "/notes.txt", ""}}) {
        SCOPED_TRACE(id);
        auto created = world.add(world.context(id, std::string("Team ") + id, startPath, payload, "ann", world.domainURL));
        EXPECT_TRUE(created.success);
        EXPECT_EQ(created.mountPoint, (world.world.file("Orvane") / (std::string("Team ") + id)).string());
        auto drive = world.world.service->loadedDrive(id);
        ASSERT_TRUE(drive);
        EXPECT_EQ(drive->cloudStartPath, expectedStartPath);
        EXPECT_EQ(drive->userId, std::optional<std::uint64_t>(42));
        EXPECT_EQ(drive->username, "ann");
        EXPECT_TRUE(world.world.service->isDriveMounted(id));
        auto token = world.world.service->readTokenForDrive(*drive);
        ASSERT_TRUE(token);
        EXPECT_EQ(token->accessToken, *payload->accessToken);
        EXPECT_EQ(token->workgroupID, "wg-1");
        // The daemon received the drive over IPC.
        auto details = nlohmann::json::parse(std::ifstream(world.world.file(std::string(id) + ".details.json")));
        EXPECT_EQ(details["drive"]["driveName"], std::string("Team ") + id);
    }
    auto requests = world.cloud->requests();
    auto checks = std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.path == "/rest/public/1.0/fsi"; });
    EXPECT_EQ(checks, 2);

    // The same preferred label again falls back to the account's subdomain.
    auto again = world.add(world.context("NEW-3", "team new-1", std::nullopt, payload, "ann", world.domainURL));
    EXPECT_TRUE(again.success);
    EXPECT_EQ(world.world.service->loadedDrive("NEW-3")->driveName, *payload->domain);
}

TEST(DriveCreator, KnownUserSharesTokensAndUnknownLoginWithoutPayloadSavesNothing)
{
    CreatorWorld world;
    ASSERT_TRUE(world.cloud && world.world.started);
    // "jo" already has the drive "Work" on acme.orvane.test.
    auto known = world.context("SECOND", "Second", std::nullopt, std::nullopt, "jo", "acme.orvane.test");
    EXPECT_FALSE(world.creator->shouldAuthenticateWithLoginContext(*known));
    auto created = world.add(known);
    EXPECT_TRUE(created.success);
    auto drive = world.world.service->loadedDrive("SECOND");
    ASSERT_TRUE(drive);
    auto token = world.world.service->readTokenForDrive(*drive);
    ASSERT_TRUE(token);
    EXPECT_EQ(token->UUID, "SECOND");
    EXPECT_EQ(token->accessToken, "access-1");
    EXPECT_EQ(token->refreshToken, "refresh-1");

    // Another letter case of the user name is another user.
    auto stranger = world.context("THIRD", "Third", std::nullopt, std::nullopt, "JO", "acme.orvane.test");
    EXPECT_TRUE(world.creator->shouldAuthenticateWithLoginContext(*stranger));
    auto refused = world.add(stranger);
    EXPECT_FALSE(refused.success);
    EXPECT_FALSE(world.world.service->loadedDrive("THIRD"));

    // A label that cannot be a folder name and no subdomain: nothing is made.
    auto unnamed = world.context("FOURTH", "a/b", std::nullopt, std::nullopt, "nobody", "nowhere.test");
    EXPECT_FALSE(world.add(unnamed).success);
}

TEST(DriveCreator, PendingDriveCompletesCompanionsOfTheSameDomainOnly)
{
    CreatorWorld world;
    ASSERT_TRUE(world.cloud && world.world.started);
    auto& service = *world.world.service;
    auto addPending = [&](std::optional<std::string> user, std::optional<std::string> domain, const std::string& label) {
        EXPECT_TRUE(service.addPendingDrive({.username = user, .domainUrl = domain}, label));
        return service.pendingDriveForLabel(label);
    };
    auto first = addPending("ann", world.domainURL, "Mass One");
    ASSERT_TRUE(first && first->inputDomainUrl);
    std::string domain = *first->inputDomainUrl;
    addPending(std::nullopt, domain, "Mass Two");             // no user name, same domain: goes along
    addPending(std::nullopt, "other.example.test", "Mass Three");  // another domain: stays
    addPending(std::nullopt, std::nullopt, "Mass Four");       // no domain: stays

    auto payload = world.signIn("ann", "pw");
    ASSERT_TRUE(payload);
    auto context = world.context(first->driveID, "Mass One", std::nullopt, payload, "ann", domain);
    auto created = world.add(context, true);
    EXPECT_TRUE(created.success);
    EXPECT_EQ(created.mountPoint, (world.world.file("Orvane") / "Mass One").string());
    ASSERT_TRUE(eventually([&] { return service.driveForLabel("Mass Two") != nullptr; }));
    EXPECT_FALSE(service.pendingDriveForLabel("Mass One"));
    EXPECT_FALSE(service.pendingDriveForLabel("Mass Two"));
    EXPECT_TRUE(service.pendingDriveForLabel("Mass Three"));
    EXPECT_TRUE(service.pendingDriveForLabel("Mass Four"));
    EXPECT_FALSE(service.driveForLabel("Mass Three"));
}
