// The settings models' test world: real user preferences (in memory), a real updater whose other
// processes and sync engine are recorded, real language defaults in a temporary folder, and alert and
// dialog centres that record what was shown and let the test answer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Common/UserInfo/DKUserPreferencesKeyArchiveStorage.h"
#include "Components/LanguageSettings/DKLanguageSettings.h"
#include "Components/UIKit/Main/AlertCenter.h"
#include "Components/UIKit/Main/DialogCenter.h"
#include "Components/UserPreferences/OVPreferencesUpdater.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "tests/support/TemporaryFolder.h"

// Plays both receivers of the updater: PreferencesWorld passes the same object as publisher and as
// engine sink, so one place shows what a save sent out.
class RecordingProcesses : public OVGeneralNotificationPublisher, public OVSyncEngineSettingsSink {
public:
    bool publishNotification(const std::string& name, const nlohmann::json& params) override
    {
        notifications.emplace_back(name, params);
        return true;
    }
    void updateSettingsWithParameters(const nlohmann::json& representation) override { engineSettings.push_back(representation); }
    // Answers before it returns, so a test needs no waiting. Set prepareLogsSucceeds to false
    // beforehand to get the "busy" error instead.
    void prepareLogs(std::function<void(bool, std::optional<Error>)> completion) override
    {
        ++prepareLogsCalls;
        completion(prepareLogsSucceeds, prepareLogsSucceeds ? std::nullopt : std::optional<Error>(Error::make("engine", 1, "busy")));
    }
    std::vector<std::pair<std::string, nlohmann::json>> notifications;
    std::vector<nlohmann::json> engineSettings;
    int prepareLogsCalls = 0;
    bool prepareLogsSucceeds = true;
};

class RecordingAlerts : public AlertCenter {
public:
    void show(const Alert& alert) override { shown.push_back(alert); }
    std::vector<Alert> shown;
};

// Questions stay in the list after their answer so that tests can still read their texts; answered
// is the index of the oldest open one. With two questions and answered at 1, questions[1] is open.
class AnsweringDialogs : public DialogCenter {
public:
    // An aggregate with a base: in the braces of showConfirmation the confirmation fills the base,
    // then the two actions follow.
    struct Question : Confirmation {
        std::function<void()> confirmAction;
        std::function<void()> cancelAction;
    };
    void showConfirmation(const Confirmation& confirmation, std::function<void()> confirm, std::function<void()> cancel) override
    {
        questions.push_back({confirmation, std::move(confirm), std::move(cancel)});
    }
    bool isShowingConfirmation() const override { return answered < questions.size(); }
    void showProgress(const std::string& message) override
    {
        progress.push_back(message);
        progressShown = true;
    }
    void dismissProgress() override { progressShown = false; }
    bool isAnyDialogShown() const override { return progressShown || answered < questions.size(); }
    // Answers the oldest open question.
    void answer(bool confirm)
    {
        // Counted before the action runs, so the action already sees this question as closed. With
        // no open question, at() throws std::out_of_range.
        auto& question = questions.at(answered++);
        // An empty action is skipped, yet the question counts as answered.
        if (auto& action = confirm ? question.confirmAction : question.cancelAction)
            action();
    }
    std::vector<Question> questions;
    std::vector<std::string> progress;
    std::size_t answered = 0;
    bool progressShown = false;
};

// Seals by wrapping, so the file never holds the clear text and a restart opens it again.
class WrappingCipher : public OVDataCipher {
public:
    // "abc" becomes "sealed:cba". The second argument plays no part in the result.
    std::optional<std::string> encryptString(const std::string& text, const std::string&) const override
    {
        return "sealed:" + std::string(text.rbegin(), text.rend());
    }
    std::optional<std::string> decryptString(const std::string& text, const std::string&) const override
    {
        // rfind from position 0 matches only at the very start, so text that was never sealed is
        // refused instead of being returned reversed.
        if (text.rfind("sealed:", 0) != 0)
            return std::nullopt;
        // 7 is the length of "sealed:".
        auto body = text.substr(7);
        return std::string(body.rbegin(), body.rend());
    }
};

// One world per test; the preferences outlive every model made from them.
struct PreferencesWorld {
    // The member initializers below have run by now, so the folder and processes used here exist.
    PreferencesWorld()
    {
        defaults = *UserDefaults::create("com.orvane.OrvaneConnect", folder.path());
        languageSettings = std::make_shared<DKLanguageSettings>(defaults, processes, nullptr);
    }
    // A second updater over the same preferences file: what the next start reads.
    std::shared_ptr<OVPreferencesUpdater> restartedUpdater() const
    {
        // A new storage object has to read the file at the same path, so values held only in
        // memory by the first updater do not show up here. No publisher or engine sink is passed.
        auto again = std::make_shared<DKUserPreferences>(std::make_shared<DKUserPreferencesKeyArchiveStorage>(folder.path() / "preferences.plist"), std::make_shared<WrappingCipher>(), "k");
        return std::make_shared<OVPreferencesUpdater>(nullptr, nullptr, again, nullptr);
    }

    // Must stay the first member: the storage initializer needs its path, and reverse destruction
    // removes the folder object after everything that uses it.
    TemporaryFolder folder{"preferences"};
    std::shared_ptr<RecordingProcesses> processes = std::make_shared<RecordingProcesses>();
    std::shared_ptr<DKUserPreferencesKeyArchiveStorage> storage =
        std::make_shared<DKUserPreferencesKeyArchiveStorage>(folder.path() / "preferences.plist");
    std::shared_ptr<DKUserPreferences> userPreferences = std::make_shared<DKUserPreferences>(storage, std::make_shared<WrappingCipher>(), "k");
    // Passed twice on purpose: first as publisher, then as engine settings sink.
    std::shared_ptr<OVPreferencesUpdater> updater = std::make_shared<OVPreferencesUpdater>(processes, processes, userPreferences, nullptr);
    std::shared_ptr<UserDefaults> defaults;
    std::shared_ptr<DKLanguageSettings> languageSettings;
    std::shared_ptr<RecordingAlerts> alerts = std::make_shared<RecordingAlerts>();
    std::shared_ptr<AnsweringDialogs> dialogs = std::make_shared<AnsweringDialogs>();
};
