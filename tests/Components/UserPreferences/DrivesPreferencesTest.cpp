/*
 * Exercises the per-drive reconnect choice on a defaults store in a temporary folder. A drive
 * without a stored choice counts as reconnecting, a choice is kept under a key that ends in the
 * drive's UUID, and removal brings the starting value back. The checks build on values stored by
 * earlier ones, so their order matters.
 */
#include <unistd.h>

#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "Components/UserPreferences/DKUserDrivesPreferences.h"
#include "Platform/UserDefaults/UserDefaults.h"

TEST(DKUserDrivesPreferences, ReconnectChoicesPerDrive)
{
    std::random_device random;
    auto folder = std::filesystem::temp_directory_path() / ("drives-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    struct Cleanup {
        std::filesystem::path path;
        // Runs after defaults and preferences are destroyed, as cleanup is declared before them.
        // The error_code overload reports a failed removal without throwing.
        ~Cleanup()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } cleanup{folder};
    auto defaults = *UserDefaults::create("com.orvane.OrvaneConnect", folder);
    DKUserDrivesPreferences preferences(defaults);
    auto work = Drive::make("Work", "UUID-1", "/m", "", "jo", "d", "d", "dev", "", 1);
    auto home = Drive::make("Home", "UUID-2", "/m", "", "jo", "d", "d", "dev", "", 1);
    EXPECT_EQ(DKUserDrivesPreferences::shouldReconnectKeyFor(*work), "OrvaneConnect-Drives-ShouldReconnect-UUID-1");
    EXPECT_TRUE(preferences.shouldReconnect(*work));
    preferences.setShouldReconnect(false, *work);
    preferences.setShouldReconnect(true, *home);
    EXPECT_FALSE(preferences.shouldReconnect(*work));
    // Another process reading the same defaults sees the choice.
    EXPECT_FALSE(DKUserDrivesPreferences(*UserDefaults::create("com.orvane.OrvaneConnect", folder)).shouldReconnect(*work));
    preferences.removeShouldReconnectForDrive(*work);
    EXPECT_TRUE(preferences.shouldReconnect(*work));

    preferences.setShouldReconnect(false, *work);
    ASSERT_TRUE(defaults->setObject("AppleLanguages", nlohmann::json::array({"de"})));
    // Both drives have a stored choice at this point, so the comparison below shows that both go
    // and the foreign key stays.
    preferences.removeShouldReconnect();
    EXPECT_EQ(defaults->dictionaryRepresentation(), (nlohmann::json{{"AppleLanguages", {"de"}}}));
}
