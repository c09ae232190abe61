// The co-editing texts (table "Collaboration"): onboarding, the session window's steps and errors, the
// dialogs' buttons, the settings' tooltips and the notifications. English defaults carry real "%N$@"
// placeholders; every formatted text goes through the positional formatter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Stateless. Thread-safe: all methods (texts without arguments are looked up once).
class CollaborationStrings {
public:
    static constexpr const char* kTable = "Collaboration";

    static const std::string& onboardingStartCoEditingTitle();
    static const std::string& onboardingStartCoEditingDescription();
    static const std::string& onboardingCoEditViaRightClickTitle();
    static const std::string& onboardingStartCoEditViaRightClickTitle();
    static const std::string& onboardingCoEditViaRightClickDescription();
    static const std::string& onboardingOtherWaysToCoEditTitle();
    static const std::string& onboardingOtherWaysToCoEditDescription();
    static const std::string& onboardingLearnHowToCollaborateTitle();
    static const std::string& onboardingLearnHowToCollaborateDescription();
    static const std::string& onboardingProcessForCoEditingTitle();
    static const std::string& onboardingProcessForCoEditingDescription();
    static const std::string& onboardingCoEditViaPopupTitle();
    static const std::string& onboardingCoEditViaPopupDescription();
    static const std::string& coEditTitle();
    static const std::string& joinCoEditTitle();
    static const std::string& fileTooBigTitle();
    static const std::string& cancelCollaborationTitle();
    static const std::string& noCloudConnectionTitle();
    static const std::string& startCollaborationDescription();
    static const std::string& joinCollaborationOwnerDescription();
    static const std::string& cancelCollaborationDescription();
    static const std::string& noCloudConnectionDescription();
    static const std::string& processingFileStep();
    static const std::string& connectWithCloudStep();
    static const std::string& beginToCoEditStep();
    static const std::string& userActionStep();
    static const std::string& fileIsReadyStep();
    static const std::string& stepStateReady();
    static const std::string& stepStateWorking();
    static const std::string& stepStatePaused();
    static const std::string& stepStateNext();
    static const std::string& stepStateFailed();
    static const std::string& noInternetConnectionErrorTitle();
    static const std::string& failedToLaunchCoEditingErrorTitle();
    static const std::string& coEditingUnavailableOfflineErrorTitle();
    static const std::string& noConnectionErrorDescription();
    static const std::string& noInternetConnectionErrorDescription();
    static const std::string& permissionDeniedErrorDescription();
    static const std::string& fileRemovedErrorDescription();
    static const std::string& fileLockedErrorDescription();
    static const std::string& generalErrorDescription();
    static const std::string& workOnYourOwnButton();
    static const std::string& coEditWithOthersButton();
    static const std::string& readOnlyModeButton();
    static const std::string& workOfflineButton();
    static const std::string& coEditInButton();
    static const std::string& alwaysOptionUnavailableTooltip();
    static const std::string& coEditingAppSettingsTooltipTitle();
    static const std::string& changeCoEditingDefaultsTooltipTitle();
    static const std::string& youChangedCollabSettingsTooltip();
    static const std::string& changeCollabSettingsHereTooltip();

    // "%1$@ has already started co-editing this file.": the name, then " (" + email + ")" when given.
    static std::string joinCollaboration(const std::string& name, const std::optional<std::string>& email);
    // The provider name ("Microsoft" when none) and the limit in bytes written as a size.
    static std::string fileTooBig(const std::optional<std::string>& providerName, std::int64_t maxSize);
    static std::string fileTooBigLockOwner(const std::optional<std::string>& providerName, std::int64_t maxSize);
    static std::string fileTooBigCollaborationLock(const std::optional<std::string>& providerName, const std::string& name,
                                                   const std::optional<std::string>& email, std::int64_t maxSize);
    // Each name "Microsoft" when absent.
    static std::string incompatibleIntegrationToJoinCollaboration(const std::optional<std::string>& editorName,
                                                                  const std::optional<std::string>& sessionEditorName);
    // The progress (0 to 1) as a whole percentage: "Preparing your file for co-editing (46%)".
    static std::string preparingFile(double progress);
    static std::string coEditInApp(const std::string& application);
    static std::string alwaysPerformInApp(const std::string& application);
    // "Cannot co-edit file %1$@"
    static std::string unableToCoEditTitle(const std::string& fileName);
    // "File is locked by %1$@. ...", the owner's first and last name joined by one blank.
    static std::string fileLockedMessage(const std::string& ownerName);

private:
    static const std::string& cached(const char* key, const char* englishDefault);
};

using OVLocalizedCollaborationStrings = CollaborationStrings;
