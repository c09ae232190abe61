// Applying the setup file at start-up over a real drives service (SQLite store, pending-drives file):
// pending drives by label rules, proxy preferences with the port rules, the password removed from the
// backup, the file moved aside, and a restart only when the file is really gone.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Components/InitialSetup/OVInitialSetupManager.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "tests/Services/DrivesService/DrivesTestSupport.h"

namespace {

// Records what the manager hands out. The callbacks from targets() point at this object, so it
// must stay in place until apply() has returned.
struct Applied {
    std::vector<InitialSetupProxySettings> proxies;
    std::vector<std::string> languages;
    int restarts = 0;

    OVInitialSetupManager::Targets targets()
    {
        return {[this](const InitialSetupProxySettings& proxy) { proxies.push_back(proxy); },
                [this](const std::string& locale) { languages.push_back(locale); }, [this] { ++restarts; }};
    }
};

// A file that is missing gives an empty text, not an error.
std::string read(const std::filesystem::path& path)
{
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// A started service whose store and pending-drives file lie in the test's folder, so the folder
// has to outlive it.
std::shared_ptr<DKDrivesService> makeService(const TestFolder& folder)
{
    DKDrivesService::Collaborators parts;
    parts.desktopSyncManager = std::make_shared<NullDesktopSyncManager>();
    parts.driveSettingsStorage = openTestStore(folder.path());
    parts.pendingDrivesFile = folder.path() / "PendingDrives.json";
    auto service = DKDrivesService::create(parts);
    service->start();
    return service;
}

}  // namespace

TEST(InitialSetupApply, PendingDrivesProxyLanguageBackupAndOneRestart)
{
    TestFolder folder;
    auto service = makeService(folder);
    // An older backup is already there and must be replaced, not block the move.
    std::ofstream(folder.path() / "initial_setup.config.backup") << "old";
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the manager reads it.
    std::ofstream(folder.path() / "initial_setup.config")
        << "[drive1]\r\ndriveLabel=Sales\r\nuserName=ann\r\nuserDomainUrl=acme.orvane.test\r\ncloudStartPath=/Team/\r\n"
        << "[drive2]\ndriveLabel = sales\nuserDomainUrl=other.orvane.test\n"
        << "[drive3]\ndriveLabel=" << std::string(251, 'x') << "\nuserDomainUrl=acme.orvane.test\n"
        << "[drive4]\ndriveLabel=Single\nsetupAuthType=sso\n"
        << "[drive5]\nuserDomainUrl=acme.orvane.test\n"
        << "[proxy]\nisProxyEnabled=yes\nisProxyAuthenticated=no\nproxyServer=10.0.0.1\nproxyServerPort=8080\n"
        << "proxyUserName=px\nproxyPassword=secret-pw\n"
        << "[settings]\nsetLanguage=de\n";
    OVInitialSetupManager manager(folder.path());
    ASSERT_TRUE(manager.hasConfiguration());
    Applied applied;
    manager.apply(*service, applied.targets());

    auto sales = service->pendingDriveForLabel("Sales");
    ASSERT_TRUE(sales);
    EXPECT_EQ(sales->inputUsername, std::optional<std::string>("ann"));
    // The file says "/Team/"; the slash at the end is dropped.
    EXPECT_EQ(sales->cloudStartPath, std::optional<std::string>("/Team"));
    EXPECT_TRUE(service->pendingDriveForLabel("acme"));     // an invalid label falls back to the subdomain
    EXPECT_FALSE(service->pendingDriveForLabel("Single"));  // single sign-on needs a domain
    // Five sections leave two drives. "sales" differs from "Sales" in case alone and adds none,
    // the section without a domain adds none, and the two that fall back to acme.orvane.test share
    // the single entry "acme".
    EXPECT_EQ(service->loadedPendingDrives().size(), 2u);

    ASSERT_EQ(applied.proxies.size(), 1u);
    EXPECT_TRUE(applied.proxies[0].enabled);
    EXPECT_FALSE(applied.proxies[0].requiresAuthentication);
    EXPECT_EQ(applied.proxies[0].address, "10.0.0.1");
    EXPECT_EQ(applied.proxies[0].port, "8080");
    // The proxy target still receives the password, although it must not remain in the backup.
    EXPECT_EQ(applied.proxies[0].password, "secret-pw");
    EXPECT_EQ(applied.languages, std::vector<std::string>{"de"});
    // Drives, a proxy and a language were applied, yet the restart is asked for once.
    EXPECT_EQ(applied.restarts, 1);

    EXPECT_FALSE(std::filesystem::exists(folder.path() / "initial_setup.config"));
    auto backup = read(folder.path() / "initial_setup.config.backup");
    // This check gives the next one its meaning: in an empty text from a missing backup the
    // password would not be found either.
    EXPECT_NE(backup.find("driveLabel=Sales"), std::string::npos);
    EXPECT_EQ(backup.find("secret-pw"), std::string::npos);

    // The next start finds nothing to apply and does not restart again.
    OVInitialSetupManager next(folder.path());
    EXPECT_FALSE(next.hasConfiguration());
    // With no file there is nothing to move, which is reported as false, and no restart follows.
    EXPECT_FALSE(next.backupConfigFile());
    Applied again;
    next.apply(*service, again.targets());
    EXPECT_EQ(again.restarts, 0);
}

TEST(InitialSetupApply, ProxyPortReadsItsLeadingNumber)
{
    struct Case {
        const char* port;
        const char* expected;
    };
    // Digits are read up to the first other character, so "3128x" gives "3128". Zero, a negative
    // number and a text without leading digits all give an empty port.
    for (auto [port, expected] : {Case{"8080", "8080"}, Case{"0", ""}, Case{"-5", ""}, Case{"abc", ""}, Case{"3128x", "3128"}}) {
        SCOPED_TRACE(port);
        OVProxySetupDataItem proxy;
        proxy.proxyServerPort = port;
        EXPECT_EQ(OVInitialSetupManager::proxySettings(proxy).port, expected);
    }
}
