// Drive creation from real sign-ins against the fake cloud (HTTP on 127.0.0.1): the drive and token built
// from the login, the start path checked with the service, the save and the connection through the fake
// daemon over the real IPC server; shared tokens for a second drive of a known user; pending drives
// completed along with a login.
#include <gtest/gtest.h>

#include <future>

#include "Components/Authentication/Requesters/LoginRequestersFactory.h"
#include "Components/DriveOperationCoordinators/DKCloudPathValidator.h"
#include "Components/DriveOperationCoordinators/DKDriveCreator.h"
#include "Components/DriveOperationCoordinators/DKDriveIdentifiersUpdater.h"
#include "Components/DriveOperationCoordinators/DKDriveLabelProvider.h"
#include "Components/DriveOperationCoordinators/DKDriveReauthenticator.h"
#include "Components/DriveOperationCoordinators/OVMountPoint.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "tests/Components/DriveOperationCoordinators/ConnectorTestSupport.h"
#include "tests/support/FakeCloud/FakeCloud.h"

using namespace std::chrono_literals;
using namespace connectortest;

namespace {

// Holds the two arguments of a creation or sign-in completion, so that they can travel through one
// promise; the default stands for a failure without a mount point.
struct Created {
    bool success = false;
    std::optional<std::string> mountPoint;
};

// Joins the connector world with a fake cloud and a creator wired to both. A test signs in, turns
// the payload into a login context and hands it to add(), which blocks until the creator answers.
// Construction can stop early, and then cloud and creator stay null, so a test asserts on cloud
// before it uses anything else.
class CreatorWorld {
public:
    CreatorWorld() : world("normal")
    {
        auto started = fakecloud::FakeCloud::start({.root = world.file("cloud"), .keepAliveTimeout = std::chrono::seconds(1)});
        // The ASSERT macros of GoogleTest cannot be used in a constructor, so a failed start is
        // left visible as a null cloud for the test body to assert on.
        if (!started)
            return;
        cloud = std::move(*started);
        // The id 42 given here is the user id that the created drives and their tokens are later
        // expected to carry.
        cloud->addUser("ann", "pw", 42);
        std::filesystem::create_directories(world.file("cloud") / "Projects");
        std::ofstream(world.file("cloud") / "notes.txt") << "n";
        domainURL = cloud->baseURL();
        auto service = world.service;
        auto labels = std::make_shared<DKDriveLabelProvider>([service](const std::string& label) { return service->isLabelUnique(label); });
        std::string baseURL = cloud->baseURL();
        // The drive is ignored and the backend always points at the fake cloud. The token passed
        // in goes into the Authorization header, so a start path can be checked with the login's
        // own token before the drive is saved.
        auto validator = std::make_shared<DKCloudPathValidator>([baseURL](const Drive&, const Token& token) {
            auto configuration = std::make_shared<BackendConfiguration>(
                baseURL, std::optional<HeaderMap>(HeaderMap{{"Authorization", "OAUTH oauth_token=" + token.accessToken + ",oauth_version=2.0"}}),
                BackendType::cloud);
            return BackendFactory::backend(configuration, {}, nullptr, {});
        });
        DKDriveCreator::Collaborators parts;
        parts.drivesService = world.service;
        parts.driveConnector = world.connector;
        // Only the uuid names the offline folder here: NEW-1 gives sync/NEW-1, whatever its label
        // is.
        parts.offlinePath = [folder = world.file("sync")](const std::string&, const std::string& uuid) {
            return std::optional<std::string>((folder / uuid).string());
        };
        parts.driveLabelProvider = labels;
        parts.cloudPathValidator = validator;
        parts.mountPoint = std::make_shared<OVMountPoint>(world.file("Orvane"));
        // Completions get a serial queue of their own, because the test thread is blocked in add()
        // while it waits for them.
        parts.completionQueue = DispatchQueue::createSerial("test.creator.completions");
        creator = DKDriveCreator::create(parts);
    }

    // Signs in through the login layer's requesters and answers the payload.
    std::optional<AuthPayload> signIn(const std::string& user, const std::string& password)
    {
        // Both service addresses and the requester's own address are those of the fake cloud, so
        // the whole sign-in stays on the local machine.
        auto factory = LoginRequestersFactory::factory("device-7", {}, {}, SignInServiceSettings{cloud->baseURL(), cloud->baseURL()});
        auto requester = factory->authorizationRequester(cloud->baseURL());
        // The sign-in takes two steps, first a code and then the payload for that code. Each
        // callback fills a promise that this thread waits on, which keeps the captured locals and
        // the requester alive until the answer is in. A failed step becomes nullopt, and without a
        // code no token is requested.
        std::promise<std::optional<std::string>> code;
        requester->authCode(user, password, [&](auto result) { code.set_value(result ? std::optional(*result) : std::nullopt); });
        auto authCode = code.get_future().get();
        if (!authCode)
            return std::nullopt;
        std::promise<std::optional<AuthPayload>> payload;
        requester->accessToken(*authCode, [&](auto result) { payload.set_value(result ? std::optional(*result) : std::nullopt); });
        return payload.get_future().get();
    }

    // Builds the context in the state a finished login leaves it. The id becomes the uuid of the
    // drive, the domain serves both as the typed address and as the resolved one, and a payload of
    // nullopt stands for a login that brought no tokens of its own.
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

    // Runs one creation and waits for its answer; pending chooses between completing a stored
    // pending drive and adding a new one. The promise takes one value only, so the helper relies
    // on the completion being called exactly once.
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

    // Members are destroyed in reverse order: the creator goes first, then the cloud, and last the
    // world that owns the service, the connector and the folder the cloud serves.
    ConnectorWorld world;
    std::unique_ptr<fakecloud::FakeCloud> cloud;
    std::string domainURL;
    std::shared_ptr<DKDriveCreator> creator;
};

}  // namespace

// One sign-in serves three drives. The first two differ only in what their start path turns out to
// be, and the third asks for a label that is already taken.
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
    // Both replies match the same request and are good for one use each, so they are consumed in
    // the order of the cases below: the folder answer goes to NEW-1 and the file answer to NEW-2.
    // Reordering either list breaks the pairing.
    world.cloud->addFault({.method = "POST", .path = "/rest/public/1.0/fsi", .status = 200, .times = 1,
                           .body = nlohmann::json{{"path", "/notes.txt"}, {"type", "file"}}.dump()});
    struct Case {
        const char* id;
        const char* startPath;
        const char* expectedStartPath;
    };
    // NEW-1 asks for "/projects" and must store the service's spelling "/Projects"; NEW-2 names a
    // file, so its stored start path is empty while the creation still succeeds.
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
        // The payload is shared, but each drive has its own token record under its own uuid, here
        // NEW-1 and then NEW-2.
        EXPECT_EQ(token->UUID, id);
        EXPECT_EQ(token->accessToken, *payload->accessToken);
        // A payload without a refresh token is expected to be stored as an empty string.
        EXPECT_EQ(token->refreshToken, payload->refreshToken.value_or(""));
        EXPECT_EQ(token->domain, world.domainURL);
        EXPECT_EQ(token->userId, std::optional<std::uint64_t>(42));
        EXPECT_EQ(token->workgroupID, "wg-1");
        // The daemon received the drive over IPC.
        auto details = nlohmann::json::parse(std::ifstream(world.world.file(std::string(id) + ".details.json")));
        EXPECT_EQ(details["drive"]["driveName"], std::string("Team ") + id);
    }
    auto requests = world.cloud->requests();
    auto checks = std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.path == "/rest/public/1.0/fsi"; });
    // One check for each of the two start paths. The count is taken before the third drive, which
    // has no start path.
    EXPECT_EQ(checks, 2);

    // The same preferred label again falls back to the account's subdomain.
    auto again = world.add(world.context("NEW-3", "team new-1", std::nullopt, payload, "ann", world.domainURL));
    EXPECT_TRUE(again.success);
    EXPECT_EQ(world.world.service->loadedDrive("NEW-3")->driveName, *payload->domain);
}

// None of these logins carries a payload, so a drive can be made only when the tokens of an
// already loaded drive fit the same user and domain.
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
    // The token values are those of the existing drive "Work", but the record is written under the
    // new drive's uuid, so both drives can be read separately.
    EXPECT_EQ(token->UUID, "SECOND");
    EXPECT_EQ(token->accessToken, "access-1");
    EXPECT_EQ(token->refreshToken, "refresh-1");

    // Another letter case of the user name is another user.
    auto stranger = world.context("THIRD", "Third", std::nullopt, std::nullopt, "JO", "acme.orvane.test");
    EXPECT_TRUE(world.creator->shouldAuthenticateWithLoginContext(*stranger));
    // The creation is tried although authentication was asked for: with neither a payload nor a
    // matching user it must answer failure and leave no drive loaded.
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
    // Adds a pending entry and returns it as the service stored it, looked up by its label; the
    // result is null when the entry is not there.
    auto addPending = [&](std::optional<std::string> user, std::optional<std::string> domain, const std::string& label) {
        EXPECT_TRUE(service.addPendingDrive({.username = user, .domainUrl = domain}, label));
        return service.pendingDriveForLabel(label);
    };
    auto first = addPending("ann", world.domainURL, "Mass One");
    ASSERT_TRUE(first && first->inputDomainUrl);
    // The domain is taken from the stored entry instead of the cloud's address, so the companion
    // entry and the login context carry exactly the same text as the first drive.
    std::string domain = *first->inputDomainUrl;
    addPending(std::nullopt, domain, "Mass Two");             // no user name, same domain: goes along
    addPending(std::nullopt, "other.example.test", "Mass Three");  // another domain: stays
    addPending(std::nullopt, std::nullopt, "Mass Four");       // no domain: stays

    auto payload = world.signIn("ann", "pw");
    ASSERT_TRUE(payload);
    // The context reuses the pending drive's id, which ties the login to that entry.
    auto context = world.context(first->driveID, "Mass One", std::nullopt, payload, "ann", domain);
    auto created = world.add(context, true);
    EXPECT_TRUE(created.success);
    EXPECT_EQ(created.mountPoint, (world.world.file("Orvane") / "Mass One").string());
    // The answer covers the first drive only, and its companion may be finished later, so it is
    // polled for. The checks on the entries that must stay pending come after this wait, once the
    // companions have been dealt with.
    ASSERT_TRUE(eventually([&] { return service.driveForLabel("Mass Two") != nullptr; }));
    EXPECT_FALSE(service.pendingDriveForLabel("Mass One"));
    EXPECT_FALSE(service.pendingDriveForLabel("Mass Two"));
    EXPECT_TRUE(service.pendingDriveForLabel("Mass Three"));
    EXPECT_TRUE(service.pendingDriveForLabel("Mass Four"));
    EXPECT_FALSE(service.driveForLabel("Mass Three"));
}

// Works on the world's own drive UUID-1, which starts out unmounted with the token "access-1". A
// mounted drive and a different access token afterwards are therefore the work of the new sign-in.
TEST(DriveReauthenticator, NewSignInReplacesTokensKeepsTheDriveAndReconnects)
{
    CreatorWorld world;
    ASSERT_TRUE(world.cloud && world.world.started);
    auto reauthenticator = DKDriveReauthenticator::create(world.world.service, world.world.connector);
    world.cloud->addUser("jo", "pw2", 7);
    auto payload = world.signIn("jo", "pw2");
    ASSERT_TRUE(payload && payload->accessToken);
    // A host unlike the stored one shows that the drive's actual domain follows the payload, while
    // its name and mount point stay as they were.
    payload->host = "eu.acme.orvane.test";
    payload->deviceId.reset();  // the stored device id stays
    auto context = world.context("UUID-1", std::nullopt, std::nullopt, payload, "jo", "acme.orvane.test");
    std::promise<Created> done;
    reauthenticator->reauthenticateWithLoginContext(context, [&](bool success, std::optional<std::string> mountPoint) {
        done.set_value({success, mountPoint});
    });
    auto future = done.get_future();
    ASSERT_EQ(future.wait_for(60s), std::future_status::ready);
    auto outcome = future.get();
    EXPECT_TRUE(outcome.success);
    auto drive = world.world.service->loadedDrive("UUID-1");
    ASSERT_TRUE(drive);
    EXPECT_EQ(outcome.mountPoint, drive->mountPoint);
    EXPECT_EQ(drive->driveName, "Work");
    EXPECT_EQ(drive->actualDomainURLString, "eu.acme.orvane.test");
    EXPECT_EQ(drive->deviceID, "dev-1");
    EXPECT_TRUE(world.world.service->isDriveMounted("UUID-1"));
    auto token = world.world.service->readTokenForDrive(*drive);
    ASSERT_TRUE(token);
    EXPECT_EQ(token->accessToken, *payload->accessToken);
    EXPECT_EQ(token->workgroupID, "wg-1");

    // A login for a drive that is gone saves nothing.
    auto gone = world.context("UUID-GONE", std::nullopt, std::nullopt, payload, "jo", "acme.orvane.test");
    // No promise is needed here: the result is read right after the call, so the refusal has to
    // arrive before the call returns.
    std::optional<Created> refused;
    reauthenticator->reauthenticateWithLoginContext(gone, [&](bool success, std::optional<std::string> mountPoint) {
        refused = Created{success, mountPoint};
    });
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->success);
    EXPECT_FALSE(refused->mountPoint);
    EXPECT_FALSE(world.world.service->loadedDrive("UUID-GONE"));
}

TEST(DriveIdentifiersUpdater, MissingWorkgroupAndEmailUserNameAreRepairedFromTheService)
{
    CreatorWorld world;
    ASSERT_TRUE(world.cloud && world.world.started);
    auto& service = world.world.service;
    std::string baseURL = world.cloud->baseURL();
    // These backends carry no authorization header, and every drive is served by the fake cloud
    // regardless of its own domain.
    DriveBackendProvider backends = [baseURL](const Drive&) {
        return BackendFactory::backend(std::make_shared<BackendConfiguration>(baseURL, std::nullopt, BackendType::cloud), {}, nullptr, {});
    };
    // Saves a drive with a chosen gap and returns once the save is reported. The drive's user id
    // and the token's are given separately, because W2 and B1 need a drive that knows its user id
    // and a token that does not. "U1" gives the name D-U1 and the mount point /m/U1.
    auto save = [&](const std::string& uuid, const std::string& user, std::optional<std::uint64_t> userId, Token token) {
        auto drive = Drive::make("D-" + uuid, uuid, "/m/" + uuid, "/o/" + uuid, user, "acme.orvane.test", "acme.orvane.test",
                                 "dev", "/Start", userId);
        std::promise<void> saved;
        service->saveDrive(drive, std::make_shared<Token>(token), [&] { saved.set_value(); }, nullptr);
        saved.get_future().get();
        return drive;
    };
    // Starts an update with a completion and waits for its answer as a pair. (true, false) means
    // repaired or nothing to repair, (false, false) means that data was missing without an error.
    auto run = [&](auto&& start) {
        std::promise<std::pair<bool, bool>> done;  // updated, error present
        start([&](bool updated, std::optional<Error> error) { done.set_value({updated, error.has_value()}); });
        auto future = done.get_future();
        EXPECT_EQ(future.wait_for(30s), std::future_status::ready);
        return future.get();
    };
    DKWorkgroupUpdater workgroups(service, backends);
    DKUsernameUpdater usernames(service, backends);

    // An empty workgroup id is fetched, with the user id, even though the token has a user id.
    auto old = save("W1", "jo", 7, Token{"W1", "at", "acme.orvane.test", "rt", 7, ""});
    EXPECT_EQ(run([&](auto done) { workgroups.updateWorkgroupForDrive(old, done); }), std::make_pair(true, false));
    auto token = service->readTokenForDrive(*service->loadedDrive("W1"));
    ASSERT_TRUE(token);
    EXPECT_EQ(token->workgroupID, "wg-1");
    EXPECT_EQ(token->accessToken, "at");
    // A complete token sends nothing.
    auto sent = world.cloud->requests().size();
    EXPECT_EQ(run([&](auto done) { workgroups.updateWorkgroupForDrive(service->loadedDrive("W1"), done); }), std::make_pair(true, false));
    EXPECT_EQ(world.cloud->requests().size(), sent);

    // A user id given as text is missing data: false without an error, nothing saved.
    world.cloud->addFault({.method = "GET", .path = "/rest/public/1.0/env-pub", .status = 200, .times = 1,
                           .body = nlohmann::json{{"workgroup", {{"workgroupId", "x"}}}, {"session", {{"userId", "7"}}}}.dump()});
    auto textual = save("W2", "jo", 7, Token{"W2", "at", "acme.orvane.test", "rt", std::nullopt, "wg"});
    EXPECT_EQ(run([&](auto done) { workgroups.updateWorkgroupForDrive(textual, done); }), std::make_pair(false, false));
    EXPECT_FALSE(service->readTokenForDrive(*textual)->userId);

    // An e-mail user name becomes the account's user name; the drive keeps name, mount point and start path.
    auto mail = save("U1", "jo@acme.test", 7, Token{"U1", "at", "acme.orvane.test", "rt", 7, "wg"});
    EXPECT_EQ(run([&](auto done) { usernames.updateUsernameForDrive(mail, done); }), std::make_pair(true, false));
    // Read back from the service, so that the checks see the saved drive and not the object passed
    // in.
    auto renamed = service->loadedDrive("U1");
    EXPECT_EQ(renamed->username, "user");
    EXPECT_EQ(renamed->driveName, "D-U1");
    EXPECT_EQ(renamed->cloudStartPath, "/Start");
    // Without a user id nothing is asked; a plain user name needs nothing.
    auto anonymous = save("U2", "kim@acme.test", std::nullopt, Token{"U2", "at", "acme.orvane.test", "rt", std::nullopt, "wg"});
    // The name is an e-mail address and would need repair, but the account cannot be looked up
    // without an id, so the answer is the one for missing data.
    EXPECT_EQ(run([&](auto done) { usernames.updateUsernameForDrive(anonymous, done); }), std::make_pair(false, false));
    EXPECT_EQ(run([&](auto done) { usernames.updateUsernameForDrive(old, done); }), std::make_pair(true, false));

    // Through the connector's step: both repairs, then the answer.
    auto both = save("B1", "ann@acme.test", 7, Token{"B1", "at", "acme.orvane.test", "rt", std::nullopt, ""});
    DKDriveIdentifiersUpdater identifiers(service, backends);
    std::promise<bool> stepped;
    identifiers.updateIdentifiers(both, [&](Status status) { stepped.set_value(status.has_value()); });
    EXPECT_TRUE(stepped.get_future().get());
    EXPECT_EQ(service->readTokenForDrive(*service->loadedDrive("B1"))->workgroupID, "wg-1");
}
