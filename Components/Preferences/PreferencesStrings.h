// The texts of the settings window's Preferences page and of the co-editing options (table "Preferences").
#pragma once

#include <string>

// Stateless. Thread-safe: all methods (each text is looked up once per process, on first use).
class PreferencesStrings {
public:
    // Passed to every lookup in the source file, so all the texts move together when it changes: a
    // new name here needs a string table of that name with the same keys.
    static constexpr const char* kTable = "Preferences";

    // The returned reference is to a static string that lives until the process ends, so a caller
    // may keep it without copying. It also keeps its first wording after a language change.
    static const std::string& title();
    static const std::string& navigationTitle();
    static const std::string& bandwidth();
    static const std::string& bandwidthLimits();
    static const std::string& maxUploadSpeed();
    static const std::string& maxDownloadSpeed();
    static const std::string& proxy();
    static const std::string& webProxy();
    static const std::string& username();
    static const std::string& password();
    static const std::string& setupManually();
    static const std::string& useAuth();
    static const std::string& language();
    static const std::string& save();
    static const std::string& saved();
    // This text and invalidSpeedValue are chosen by toMessage from a PreferencesValidationError; a
    // new error value needs a text here and a case there.
    static const std::string& missingProxy();
    static const std::string& invalidSpeedValue();
    static const std::string& confirmationTitle();
    static const std::string& confirmationMessage();
    static const std::string& languageConfirmationMessage();
    static const std::string& languageConfirmationConfirmTitle();
    static const std::string& languageConfirmationCancelTitle();
    // This text and the next two stand for the values of coediting::CollaborationOption, in the
    // same order; collabNotSet has no value there.
    static const std::string& collabAsk();
    static const std::string& collabAlways();
    static const std::string& collabNever();
    static const std::string& collabNotSet();
    static const std::string& collaborationLabel();
    static const std::string& preferredIntegrationLabel();
    static const std::string& wordCollaborationLabel();
    static const std::string& excelCollaborationLabel();
    static const std::string& powerPointCollaborationLabel();
    static const std::string& noCollaborationAppsLabel();
    static const std::string& doubleClickCollaborationDisabled();
    static const std::string& collabActionLabel();
    static const std::string& collabThereIsDefaultMessage();
    static const std::string& collabSettingsAreSharedMessage();
    static const std::string& collabSettingsMoved();
    static const std::string& resetCollaborationButton();
};
