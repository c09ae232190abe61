/*
 * Runs the real PreferencesViewModel over a PreferencesWorld, so a save passes through the real
 * updater and language settings and is checked at the far ends: alerts, dialogs, notifications,
 * engine settings and the preferences file. Tests type into the model's public fields and call
 * save, which returns the validation error or nothing. Dialog answers are given by hand through
 * world.dialogs, and localization updates wait in MainQueue until the test runs it.
 */
#include <gtest/gtest.h>

#include "Components/Preferences/LanguageSettingsProvider.h"
#include "Components/Preferences/PreferencesStrings.h"
#include "Components/Preferences/PreferencesViewModel.h"
#include "Platform/Dispatch/MainQueue.h"
#include "tests/Components/Preferences/PreferencesTestSupport.h"

namespace {

// An unknown code yields English instead of a failure, so a mistyped code only shows up in the
// checks that follow.
const Language& languageWithCode(const std::string& code)
{
    for (const auto& language : DKLanguageSettings::languages())
        if (language.code == code)
            return language;
    return Language::english();
}

class SwitchableLocalization : public LocalizationAvailability {
public:
    bool isLocalizationEnabled() const override { return enabled; }
    // Calls the observer before returning, so merely creating a model with this object causes one
    // update. The returned token is a dummy: dropping it leaves the observer in the list.
    std::shared_ptr<void> registerObserver(Observer observer) override
    {
        observers.push_back(observer);
        observer();
        return std::make_shared<int>(0);
    }
    void change(bool value)
    {
        // Set before the observers are told, so that they read the new value.
        enabled = value;
        for (auto& observer : observers)
            observer();
    }
    bool enabled = true;
    std::vector<Observer> observers;
};

class PreferencesViewModelTest : public ::testing::Test {
protected:
    // The restart callback only counts, and it refers to the fixture, so it must not run after the
    // test has ended.
    std::shared_ptr<PreferencesViewModel> makeModel()
    {
        return PreferencesViewModel::create({world.updater, world.languageSettings, world.alerts, world.dialogs,
                                             [this] { ++restarts; }, localization});
    }

    PreferencesWorld world;
    std::shared_ptr<SwitchableLocalization> localization = std::make_shared<SwitchableLocalization>();
    int restarts = 0;
};

}  // namespace

// Each row fills the fields, saves once and checks either the error with nothing stored, or the
// "saved" alert with the values stored.
TEST_F(PreferencesViewModelTest, SaveValidatesProxyFirstThenLimitsAndStoresNothingOnFailure)
{
    struct Case {
        const char* name;
        bool proxyEnabled;
        const char* address;
        const char* port;
        bool requiresAuthentication;
        const char* username;
        const char* password;
        std::int64_t upload;
        std::int64_t download;
        std::optional<PreferencesValidationError> expected;
    };
    using enum PreferencesValidationError;
    // The limit rows pin the edges: 0 and 25 pass, while 24, 1 and -5 fail, and one bad direction
    // is enough. The last row has an empty address and an upload limit of 10, and must report the
    // address alone.
    const Case cases[] = {
        {"proxy off ignores its empty fields", false, "", "", true, "", "", 0, 0, std::nullopt},
        {"one-letter address and port 1 without auth", true, "a", "1", false, "", "", 0, 0, std::nullopt},
        {"blanks count as filled", true, " ", "8080", true, " ", " ", 0, 0, std::nullopt},
        {"port beyond the port range passes", true, "h", "99999", false, "", "", 0, 0, std::nullopt},
        {"empty address", true, "", "80", false, "", "", 0, 0, missingProxy},
        {"empty port", true, "h", "", false, "", "", 0, 0, missingProxy},
        {"auth without user name", true, "h", "80", true, "", "pw", 0, 0, missingProxy},
        {"auth without password", true, "h", "80", true, "u", "", 0, 0, missingProxy},
        {"25 up and 0 down", false, "", "", false, "", "", 25, 0, std::nullopt},
        {"24 up", false, "", "", false, "", "", 24, 0, invalidSpeedValue},
        {"1 down", false, "", "", false, "", "", 0, 1, invalidSpeedValue},
        {"negative limit", false, "", "", false, "", "", -5, 0, invalidSpeedValue},
        {"both faults show only the proxy one", true, "", "80", false, "", "", 10, 0, missingProxy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row, because the checks count alerts and engine settings from zero
        // and a stored proxy would leak into the next row.
        PreferencesWorld fresh;
        auto model = PreferencesViewModel::create({fresh.updater, fresh.languageSettings, fresh.alerts, fresh.dialogs, {}, nullptr});
        model->proxyEnabled = c.proxyEnabled;
        model->address = c.address;
        model->port = c.port;
        model->requiresAuthentication = c.requiresAuthentication;
        model->username = c.username;
        model->password = c.password;
        model->maxUploadSpeed = c.upload;
        model->maxDownloadSpeed = c.download;
        // Read after typing but before save, so the comparison on failure covers what save itself
        // did.
        const auto storedBefore = fresh.userPreferences->proxySettings();
        EXPECT_EQ(model->save(), c.expected);
        ASSERT_EQ(fresh.alerts->shown.size(), 1u) << "exactly one alert per save";
        if (c.expected) {
            EXPECT_EQ(fresh.alerts->shown[0], (Alert{toMessage(*c.expected), Alert::Kind::error, Alert::kDefaultTimeout}));
            EXPECT_EQ(fresh.userPreferences->proxySettings(), storedBefore);
            EXPECT_TRUE(fresh.processes->engineSettings.empty());
            // Only the failing rows with the proxy on must report changes. A row such as 24 up has
            // the proxy off and passes here whatever hasChanges says.
            EXPECT_TRUE(model->hasChanges() || !c.proxyEnabled) << "the typed values stay in the fields";
        } else {
            EXPECT_EQ(fresh.alerts->shown[0], (Alert{PreferencesStrings::saved(), Alert::Kind::info, Alert::kDefaultTimeout}));
            EXPECT_EQ(fresh.userPreferences->proxySettings(), model->proxySettings());
            EXPECT_FALSE(model->hasChanges());
        }
    }
}

TEST_F(PreferencesViewModelTest, SavedProxyAndLimitsReachTheEngineTheOtherProcessesAndTheNextStart)
{
    auto model = makeModel();
    int refreshes = 0;
    // Added after the model is made and before the save, so the single refresh expected below
    // covers proxy and limits together.
    world.updater->addRefreshObserver([&] { ++refreshes; });
    model->proxyEnabled = true;
    model->address = "127.0.0.1";
    model->port = "3128";
    model->requiresAuthentication = true;
    model->username = "ann";
    model->password = "hunter2";
    model->maxUploadSpeed = 500;
    model->maxDownloadSpeed = 25;
    EXPECT_TRUE(model->hasChanges());
    ASSERT_EQ(model->save(), std::nullopt);

    EXPECT_EQ(refreshes, 1);
    ASSERT_EQ(world.processes->engineSettings.size(), 1u);
    ASSERT_FALSE(world.processes->notifications.empty());
    EXPECT_EQ(world.processes->notifications.back().first, "preferences_changed");
    EXPECT_NE(world.processes->notifications.back().second.dump().find("127.0.0.1"), std::string::npos);
    // WrappingCipher turns the password into "sealed:2retnuh", so the clear word cannot occur in
    // the dump, while the address stays readable.
    EXPECT_EQ(world.processes->notifications.back().second.dump().find("hunter2"), std::string::npos) << "the password travels sealed";
    EXPECT_TRUE(world.dialogs->questions.empty()) << "an unchanged language offers no restart";

    // Reads the file through new objects, so equality here also proves that the sealed password
    // opens again.
    auto restarted = world.restartedUpdater();
    EXPECT_EQ(restarted->proxySettings(), OVProxySettings(true, "127.0.0.1", "3128", true, "ann", "hunter2"));
    EXPECT_EQ(restarted->bandwidthThrottling(), OVBandwidthThrottling(500, 25));
}

TEST_F(PreferencesViewModelTest, ChangedLanguageIsStoredAtOnceAndOffersTheRestart)
{
    auto model = makeModel();
    model->language = languageWithCode("de");
    EXPECT_TRUE(model->hasChanges());
    // Reloading before the save would lose the choice if the language were reset along with the
    // other fields.
    model->reload();
    EXPECT_EQ(model->language.code, "de") << "reload leaves the chosen language";
    ASSERT_EQ(model->save(), std::nullopt);

    EXPECT_EQ(world.languageSettings->currentLanguage().code, "de");
    // Stored as a list with one code, not as a bare string.
    EXPECT_EQ(world.defaults->objectForKey(DKLanguageSettings::kAppleLanguagesKey), nlohmann::json::array({"de"}));
    // A language change gives both: the usual alert for the save and the question about
    // restarting.
    ASSERT_EQ(world.alerts->shown.size(), 1u);
    ASSERT_EQ(world.dialogs->questions.size(), 1u);
    const auto& question = world.dialogs->questions[0];
    EXPECT_EQ(question.title, "Orvane Desktop App");
    EXPECT_EQ(question.message, "Language changes will apply only after Orvane Desktop App is restarted");
    EXPECT_EQ(question.confirmTitle, "Restart Now");
    EXPECT_EQ(question.cancelTitle, "Restart Later");
    // "Restart Later" runs no restart, but the language is already stored, so the model has no
    // changes left.
    world.dialogs->answer(false);
    EXPECT_EQ(restarts, 0);
    EXPECT_FALSE(model->hasChanges());

    model->language = languageWithCode("tr");
    ASSERT_EQ(model->save(), std::nullopt);
    // The first question was answered above, so this one goes to the question raised by the change
    // to "tr".
    world.dialogs->answer(true);
    EXPECT_EQ(restarts, 1);
}

TEST_F(PreferencesViewModelTest, RestartNowDoesNothingOnceTheModelIsGone)
{
    auto model = makeModel();
    model->apply(languageWithCode("pl"), true);
    // The open question still holds its confirm action. No restart below means that the action
    // neither keeps the model alive nor acts without it; the language was stored before the
    // question was answered.
    model.reset();
    world.dialogs->answer(true);
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(world.languageSettings->currentLanguage().code, "pl");
}

TEST_F(PreferencesViewModelTest, LeaveConfirmationAnswersContinueAndCancel)
{
    auto model = makeModel();
    std::vector<bool> answers;
    // Two questions are open at once. The dialogs answer the oldest first, so true belongs to the
    // first callback and false to the second.
    model->confirmDiscardingChanges([&](bool go) { answers.push_back(go); });
    model->confirmDiscardingChanges([&](bool go) { answers.push_back(go); });
    ASSERT_EQ(world.dialogs->questions.size(), 2u);
    EXPECT_EQ(world.dialogs->questions[0].title, "Continue without saving?");
    EXPECT_EQ(world.dialogs->questions[0].message, "If you continue, your changes won't be saved.");
    EXPECT_EQ(world.dialogs->questions[0].confirmTitle, "Continue");
    EXPECT_EQ(world.dialogs->questions[0].cancelTitle, "Cancel");
    world.dialogs->answer(true);
    world.dialogs->answer(false);
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
}

TEST_F(PreferencesViewModelTest, LocalizationUpdatesArriveOnTheMainQueueAndRunOnUpdate)
{
    auto model = makeModel();
    int updates = 0;
    model->onUpdate = [&] { ++updates; };
    // The update was queued while the model was being created, before onUpdate was set. It still
    // counts because the callback is looked up only when the queue runs.
    MainQueue::drain();  // the update that registering caused
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(model->languageEnabled);
    // The observers are called inside change, yet the model's field must keep its old value until
    // the main queue has run.
    localization->change(false);
    EXPECT_TRUE(model->languageEnabled) << "nothing is touched before the hop";
    // Runs the queue until the second update has arrived, and gives up after five seconds.
    ASSERT_TRUE(MainQueue::runUntil([&] { return updates == 2; }, std::chrono::seconds(5)));
    EXPECT_FALSE(model->languageEnabled);
}

TEST(LanguageSettingsProvider, OffersTheSixLanguagesByOwnNameForAnyPage)
{
    LanguageSettingsProvider provider(LanguageSettingsProvider::sortedLanguages(), RefreshNotifier::create());
    // Two different pages must give the same answer: one section with all six languages, with no
    // paging applied.
    for (auto page : {ResultsPage{10, 0}, ResultsPage{1, 7}}) {
        std::vector<std::string> names;
        provider.load(page, [&](auto sections, auto error) {
            EXPECT_FALSE(error);
            ASSERT_EQ(sections.size(), 1u);
            for (const auto& language : sections[0])
                names.push_back(LanguageSettingsProvider::ownName(language));
        });
        // Checked right after load without waiting, so the callback must have run inside it. The
        // expected order is that of the UTF-8 bytes: Latin names, then Cyrillic, then Chinese.
        EXPECT_EQ(names, (std::vector<std::string>{"Deutsch", "English", "Polski", "Türkçe", "Русский", "简体中文"}));
    }
}
