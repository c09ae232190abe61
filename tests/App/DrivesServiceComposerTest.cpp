// The drives service as the application composes it, in a temporary home (its own support, config and
// mount folders): the sidebar shortcuts' ids live in the favourite-items file of the "data" folder, and
// the ids that earlier versions kept in their user-defaults suite are carried into it at composition, so
// the shortcut an earlier version made still goes when its drive is unmounted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <map>

#include <nlohmann/json.hpp>

#include "App/Drives/DrivesServiceComposer.h"
#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"
#include "Components/Authentication/Keychain/FileKeychain.h"
#include "Components/SettingsStorage/OVUserDefaults.h"
#include "Components/SimpleDataCipher/OVSimpleDataCipher.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Services/DrivesService/DKDriveShortcutsManager.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// Points the variables the composition reads at a temporary home for the test's life.
class TemporaryHome {
public:
    TemporaryHome()
    {
        set("HOME", m_root / "home");
        set("XDG_CONFIG_HOME", m_root / "config");
        set("ORVANE_DATA_HOME", m_root / "support");
    }
    ~TemporaryHome()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    std::filesystem::path mountPoint(const std::string& label) const { return m_root / "home" / "Orvane" / label; }
    std::filesystem::path bookmarks() const { return m_root / "config" / "gtk-3.0" / "bookmarks"; }
    std::filesystem::path storeFile() const
    {
        return m_root / "support" / "OrvaneConnect" / "data" / "com.orvane.favourite.items.id.json";
    }
    std::filesystem::path keychainFolder() const { return m_root / "keychain"; }

private:
    void set(const std::string& name, const std::filesystem::path& value)
    {
        const char* before = std::getenv(name.c_str());
        m_saved[name] = before ? std::optional<std::string>(before) : std::nullopt;
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    TemporaryFolder m_root{"orvane-composer"};
    std::map<std::string, std::optional<std::string>> m_saved;
};

std::string line(const TemporaryHome& home, const std::string& label)
{
    return DKDriveShortcutsManager::bookmarkLineForMountPoint(home.mountPoint(label).string());
}

}  // namespace

TEST(DrivesServiceComposer, ShortcutIdsLiveInTheDataFolderAndEarlierOnesAreCarriedOver)
{
    TemporaryHome home;
    // An earlier version mounted "Old": its line on top of the user's, its id in the user-defaults suite.
    std::filesystem::create_directories(home.bookmarks().parent_path());
    ASSERT_TRUE(writeFileAtomically(home.bookmarks(), line(home, "Old") + "\nfile:///music\n", 0600));
    auto oldId = DKDriveShortcutsManager::itemIdForLine(line(home, "Old"));
    auto earlierSuite = [] { return *UserDefaults::create(OVFavouriteItemsIds::kEarlierSuiteName); };
    ASSERT_TRUE(earlierSuite()->setObject(home.mountPoint("Old").string(), oldId));

    DrivesServiceComposer::Parts parts;
    parts.workingDirectory = OrvaneDriveWorkingDirectory::workingDirectory();
    parts.dataCipher = std::make_shared<OVSimpleDataCipher>(std::make_shared<FileKeychain>(home.keychainFolder()),
                                                            home.keychainFolder());
    parts.dataCipherKeyText = "composer-test";
    auto composed = DrivesServiceComposer::compose(parts);
    ASSERT_TRUE(composed);
    auto json = [&] { return nlohmann::json::parse(readWholeFile(home.storeFile()).value_or("null")); };
    EXPECT_EQ(json(), (nlohmann::json{{home.mountPoint("Old").string(), oldId}}));
    EXPECT_EQ(earlierSuite()->dictionaryRepresentation(), nlohmann::json::object());

    auto service = composed->drivesService;
    service->start();
    auto save = [&](const std::string& label, const std::string& uuid) {
        auto drive = Drive::make(label, uuid, home.mountPoint(label).string(), "/o/" + label, "jo", "acme.orvane.test",
                                 "acme.orvane.test", "dev", "", 7);
        std::promise<void> saved;
        service->saveDrive(drive, std::make_shared<Token>(Token{uuid, "a", "acme.orvane.test", "r", 7, "wg"}),
                           [&] { saved.set_value(); }, [&](const Error&) { saved.set_value(); });
        saved.get_future().get();
        return drive;
    };
    auto old = save("Old", "UUID-OLD");
    auto work = save("Work", "UUID-WORK");
    service->mountDrive(work, nullptr, nullptr);
    service->unmountDrive(old, nullptr, nullptr);
    service->waitForOperations();
    EXPECT_EQ(readWholeFile(home.bookmarks()).value_or("<unreadable>"), line(home, "Work") + "\nfile:///music\n");
    EXPECT_EQ(json(), (nlohmann::json{{home.mountPoint("Work").string(), DKDriveShortcutsManager::itemIdForLine(line(home, "Work"))}}));

    // A later launch has nothing more to carry over, and finds the store as it was left.
    ASSERT_TRUE(DrivesServiceComposer::compose(parts));
    EXPECT_EQ(OVFavouriteItemsIds::userDefaults()->objectForKey(home.mountPoint("Old").string()), std::nullopt);
    EXPECT_EQ(json().size(), 1u);
}
