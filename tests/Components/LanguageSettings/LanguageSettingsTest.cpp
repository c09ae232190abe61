/*
 * Checks that the language choice is kept in the user defaults under "AppleLanguages", and that
 * populating the language pack publishes it and writes the uninstaller's texts. The fixture joins
 * the settings object to real defaults in a temporary folder and to a publisher that records its
 * calls. The tests change the choice through the settings or the defaults and then read the other
 * side, or look at the recorded notifications and the written file. gtest builds a new fixture for
 * each test, so no choice carries over.
 */
#include <unistd.h>

#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "Components/LanguageSettings/DKLanguageSettings.h"
#include "Platform/PropertyList/PropertyList.h"
#include "Platform/UserDefaults/UserDefaults.h"

namespace {
class RecordingPublisher : public OVGeneralNotificationPublisher {
public:
    // Reports success for every notification, so the settings never see a failed publication here.
    bool publishNotification(const std::string& name, const nlohmann::json& params) override
    {
        published.emplace_back(name, params);
        return true;
    }
    std::vector<std::pair<std::string, nlohmann::json>> published;
};

class LanguageSettingsTest : public ::testing::Test {
protected:
    LanguageSettingsTest()
    {
        std::random_device random;
        // The process id and a random number keep test runs in parallel out of each other's
        // folder.
        m_folder = std::filesystem::temp_directory_path() / ("language-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(m_folder);
        m_defaults = *UserDefaults::create("com.orvane.OrvaneConnect", m_folder);
        m_settings = std::make_unique<DKLanguageSettings>(
            m_defaults, m_publisher, std::make_shared<OVUninstallerLocalizationSaver>(m_folder / "uninstallerLocalization.plist"),
            [] { return nlohmann::json{{"menu.share", "Share"}}; });
    }
    ~LanguageSettingsTest() override
    {
        // With an error code the removal does not throw on failure, which in a destructor would
        // end the program.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::filesystem::path m_folder;
    std::shared_ptr<UserDefaults> m_defaults;
    std::shared_ptr<RecordingPublisher> m_publisher = std::make_shared<RecordingPublisher>();
    std::unique_ptr<DKLanguageSettings> m_settings;
};
}  // namespace

TEST_F(LanguageSettingsTest, CurrentLanguageFromThePreferredList)
{
    // The region is dropped, so "zh-Hans-CN" gives "zh-Hans" and "de_CH" gives "de". Of "ru" and
    // "de" the first wins. An unsupported language, a null value and an entry that is not a text
    // all give English.
    struct Case {
        nlohmann::json preferred;
        const char* code;
    } cases[] = {{{"zh-Hans-CN"}, "zh-Hans"}, {{"de_CH"}, "de"}, {{"fr"}, "en"}, {nullptr, "en"}, {{"ru", "de"}, "ru"}, {{1}, "en"}};
    for (const auto& entry : cases) {
        ASSERT_TRUE(m_defaults->setObject("AppleLanguages", entry.preferred));
        EXPECT_EQ(m_settings->currentLanguage().code, entry.code) << entry.preferred.dump();
    }
}

TEST_F(LanguageSettingsTest, SettingAndRemovingTheLanguage)
{
    EXPECT_FALSE(m_settings->isLanguageSet());
    m_settings->setLanguageWithLocale("pl_PL");
    EXPECT_EQ(m_settings->currentLanguage().name, "Polish");
    EXPECT_TRUE(m_settings->isLanguageSet());
    // The setter expects the full locale, such as "pl_PL". The bare code matches none and sets
    // English in place of Polish.
    m_settings->setLanguageWithLocale("pl");
    EXPECT_EQ(m_settings->currentLanguage(), Language::english());
    // Depends on the order of languages(): the entry at index 3 must be the one with the code
    // "tr".
    m_settings->setLanguage(DKLanguageSettings::languages()[3]);
    EXPECT_EQ(m_defaults->objectForKey("AppleLanguages"), nlohmann::json::array({"tr"}));
    m_settings->removeLanguage();
    EXPECT_FALSE(m_settings->isLanguageSet());
    // Removing deletes the stored value and does not leave an empty list behind.
    EXPECT_TRUE(m_defaults->objectForKey("AppleLanguages").is_null());
}

TEST_F(LanguageSettingsTest, PopulatingPublishesThePackAndRewritesTheUninstallerTexts)
{
    auto file = m_folder / "uninstallerLocalization.plist";
    m_settings->populateLanguagePack();
    ASSERT_EQ(m_publisher->published.size(), 1u);
    EXPECT_EQ(m_publisher->published[0].first, "language_changed");
    EXPECT_EQ(m_publisher->published[0].second, (nlohmann::json{{"finderExtensionLanguagePack", {{"menu.share", "Share"}}}}));
    auto texts = PropertyList::readFile(file);
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->size(), 8u);
    EXPECT_EQ((*texts)["OVUninstallerOkLanguageKey"], "OK");
    EXPECT_EQ((*texts)["OVUninstallerAlertFailureReasonLanguageKey"], "Uninstallation was unsuccessful.");
    // The language has not changed since the first call, yet the second must write the file again.
    std::filesystem::remove(file);
    m_settings->populateLanguagePack();
    EXPECT_TRUE(std::filesystem::exists(file));
}
