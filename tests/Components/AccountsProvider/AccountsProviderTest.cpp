// Accounts of the loaded drives (all, and one per user account) and the live drives view: observers told
// of mounts but not of pending drives, the table listing loaded then pending drives, invalidated tokens.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "Components/AccountsProvider/DKAccountsProvider.h"
#include "Components/AccountsProvider/DKDrivesProvider.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "tests/Services/DrivesService/DrivesTestSupport.h"

namespace {

struct World {
    TestFolder folder;
    std::shared_ptr<OVListenersDispatcher> bus = OVListenersDispatcher::create(nullptr, DispatchQueue::createSerial("test.accounts.bus"));
    std::shared_ptr<DKDrivesService> service;

    World()
    {
        DKDrivesService::Collaborators parts;
        parts.desktopSyncManager = std::make_shared<NullDesktopSyncManager>();
        parts.driveSettingsStorage = openTestStore(folder.path());
        parts.pendingDrivesFile = folder.path() / "PendingDrives.json";
        parts.listenersDispatcher = bus;
        service = DKDrivesService::create(parts);
        service->start();
    }
    std::shared_ptr<Drive> add(const std::string& name, const std::string& user, const std::string& domain,
                               std::optional<std::uint64_t> userId, bool withToken = true)
    {
        auto drive = Drive::make(name, "UUID-" + name, "/m/" + name, "/o/" + name, user, domain, domain, "dev", "", userId);
        std::shared_ptr<Token> token;
        if (withToken)
            token = std::make_shared<Token>(Token{drive->driveUUID, "at-" + name, domain, "rt-" + name, userId, "wg"});
        std::promise<void> saved;
        service->saveDrive(drive, token, [&] { saved.set_value(); }, nullptr);
        saved.get_future().get();
        return drive;
    }
};

std::vector<std::string> names(const std::vector<Account>& accounts)
{
    std::vector<std::string> result;
    for (const auto& account : accounts)
        result.push_back(account.drive->driveName);
    return result;
}

}  // namespace

TEST(AccountsProvider, AllAccountsAndOnePerUserAccountByDriveName)
{
    World world;
    world.add("Zeta", "jo", "acme.test", 7);
    world.add("Alpha", "jo", "acme.test", 7);     // same user account as Zeta
    world.add("Mid", "jo", "other.test", 7);      // same name, another domain
    world.add("Beta", "ann", "acme.test", 9);     // another user on the same domain
    world.add("NoToken", "kim", "acme.test", 11, false);
    DKAccountsProvider provider(world.service);
    EXPECT_EQ(names(provider.accounts()), (std::vector<std::string>{"Alpha", "Beta", "Mid", "Zeta"}));
    auto unique = names(provider.uniqueAccounts());
    ASSERT_EQ(unique.size(), 3u);
    EXPECT_TRUE(unique[0] == "Alpha" || unique[0] == "Beta");
    EXPECT_EQ(std::count(unique.begin(), unique.end(), "Beta"), 1);
    EXPECT_EQ(std::count(unique.begin(), unique.end(), "Mid"), 1);
    EXPECT_FALSE(provider.accountForDrive(world.service->loadedDrive("UUID-NoToken")));
}

TEST(DrivesProvider, ObserversSeeDriveChangesAndTheTableListsPendingDrives)
{
    World world;
    auto queue = DispatchQueue::createSerial("test.drives.provider");
    auto provider = DKDrivesProvider::create(world.service, world.bus, queue);
    std::atomic<int> refreshes = 0;
    std::atomic<int> observed = 0;
    std::atomic<std::size_t> lastMounted = 0;
    provider->setRefreshHandler([&] { ++refreshes; });
    auto token = provider->observe([&](const std::vector<std::shared_ptr<Drive>>& drives) {
        lastMounted = std::count_if(drives.begin(), drives.end(), [](const auto& d) { return d->mountStatus; });
        ++observed;
    });
    auto drive = world.add("Work", "jo", "acme.test", 7);
    ASSERT_TRUE(eventually([&] { return observed.load() >= 1; }));

    std::promise<void> mounted;
    world.service->mountDrive(drive, [&](const nlohmann::json&) { mounted.set_value(); }, nullptr);
    mounted.get_future().get();
    ASSERT_TRUE(eventually([&] { return lastMounted.load() == 1; }));
    EXPECT_EQ(provider->mountedDrives().size(), 1u);

    // A pending drive reloads the table but tells the observers nothing.
    int before = observed;
    int refreshesBefore = refreshes;
    ASSERT_TRUE(world.service->addPendingDrive({.username = "ann", .domainUrl = "acme.test", .driveLabel = std::nullopt, .cloudStartPath = std::nullopt}, "Later"));
    ASSERT_TRUE(eventually([&] { return refreshes.load() > refreshesBefore; }));
    queue->sync([] {});
    EXPECT_EQ(observed.load(), before);
    std::vector<DrivesTableRow> rows;
    provider->loadWithPage([&](const std::vector<DrivesTableRow>& loaded) { rows = loaded; });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].drive);
    EXPECT_TRUE(rows[1].pendingDrive);

    // After invalidation the observer is no longer called.
    token->invalidate();
    queue->sync([] {});
    int after = observed;
    world.add("Third", "jo", "acme.test", 7);
    world.service->waitForOperations();
    queue->sync([] {});
    EXPECT_EQ(observed.load(), after);
}
