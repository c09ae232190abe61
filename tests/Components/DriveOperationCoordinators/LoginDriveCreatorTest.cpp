// The pieces that join the drive operations to other parts of the application: the creator as the login
// layer sees it (this file includes only the login layer's declarations next to it), and the reconnect
// flags forwarded to the store that keeps them.
#include <gtest/gtest.h>

#include <map>
#include <type_traits>

#include "Components/DriveOperationCoordinators/DKUserDrivesPreferences.h"
#include "Components/DriveOperationCoordinators/LoginDriveCreator.h"
#include "tests/support/InMemoryDriveReconnectPreferences.h"

static_assert(std::is_base_of_v<OVDriveCreator, LoginDriveCreator>);
static_assert(std::is_base_of_v<OVDriveReauthenticator, LoginDriveReauthenticator>);

namespace {
// The shape of the user-defaults store of the user preferences.
struct FlagStore {
    std::map<std::string, bool> flags;
    bool shouldReconnect(const Drive& drive) const
    {
        auto found = flags.find(drive.driveID());
        return found == flags.end() || found->second;
    }
    void setShouldReconnect(bool value, const Drive& drive) { flags[drive.driveID()] = value; }
    void removeShouldReconnectForDrive(const Drive& drive) { flags.erase(drive.driveID()); }
};
}  // namespace

TEST(UserDrivesPreferencesAdapter, FlagsLiveInTheWrappedStore)
{
    auto store = std::make_shared<FlagStore>();
    std::shared_ptr<DriveReconnectPreferences> preferences = std::make_shared<UserDrivesPreferencesAdapter<FlagStore>>(store);
    auto drive = Drive::make("Work", "UUID-1", "/m/Work", "/o/Work", "jo", "a.test", "a.test", "d", "", std::nullopt);
    EXPECT_TRUE(preferences->shouldReconnect(*drive));
    preferences->setShouldReconnect(false, *drive);
    EXPECT_EQ(store->flags.at("UUID-1"), false);
    EXPECT_FALSE(preferences->shouldReconnect(*drive));
    preferences->removeShouldReconnectForDrive(*drive);
    EXPECT_TRUE(store->flags.empty());
    EXPECT_TRUE(preferences->shouldReconnect(*drive));
}
