/*
 * Supplies the co-editing texts in two ways. A fixed text goes through cached(), which looks it up
 * on the first request, keeps it in a map shared by all threads and hands out a reference to it. A
 * text with arguments goes through formatted(), which has the positional formatter build a new
 * string on each call. Both put kPrefix before the key, so the accessors name a text by the rest
 * of its key. Small helpers first turn a person, a missing provider name or a byte count into an
 * argument.
 */
#include "Components/OpenFileManager/Texts/CollaborationStrings.h"

#include <cmath>
#include <map>
#include <mutex>

#include "Components/Strings/PositionalFormatter.h"
#include "Components/UIKit/Formatters/ByteSizeFormatter.h"
#include "Platform/Localization/LocalizedStrings.h"
#include "Platform/Dispatch/Mutex.h"

namespace {

// Added to the key in both formatted() and cached(). The keys written below leave it out; one that
// already carried it would get it twice and name a different entry.
constexpr const char* kPrefix = "com.orvane.collaboration.";
// Stands in when a provider or editor name is absent. An optional that holds an empty string
// counts as present and is not replaced.
constexpr const char* kDefaultProvider = "Microsoft";

// The first argument belongs to %1$@, the second to %2$@ and so on. A translation can move the
// placeholders about in its sentence, but the numbers keep their meaning, so a new argument order
// here has to reach the translations too.
std::string formatted(const char* keyAfterPrefix, const char* englishDefault, std::vector<FormatArgument> arguments)
{
    return PositionalFormatter::localized(CollaborationStrings::kTable, std::string(kPrefix) + keyAfterPrefix, englishDefault, arguments);
}

// With name N and email E the result is "N (E)"; without an email it is N alone. The brackets are
// part of the argument and not of the translated sentence, so a translation cannot change or drop
// them.
std::string person(const std::string& name, const std::optional<std::string>& email)
{
    return email ? name + " (" + *email + ")" : name;
}

std::string sizeText(std::int64_t bytes) { return ByteSizeFormatter().string(bytes); }

}  // namespace

// Finds the text by its key alone. The default counts only on the first request for a key, so two
// accessors must not share a key with different defaults: the second would get the first one's
// text. An entry lasts for the life of the process, so it does not follow a later change of
// language.
const std::string& CollaborationStrings::cached(const char* key, const char* englishDefault)
{
    static Mutex mutex;
    // A std::map keeps its nodes in place when others are added, and nothing here erases or
    // rewrites an entry. That is what lets cached() return a reference that is read after the lock
    // is gone; a container that moves its elements, such as a vector, would leave callers with
    // dangling references.
    static std::map<std::string, std::string> texts GUARDED_BY(mutex);
    // Held over the search, the table lookup and the insertion, so two threads that ask for a new
    // key cannot both look it up or change the map together. The first request for one text
    // therefore makes requests for the others wait.
    MutexLock lock(mutex);
    auto found = texts.find(key);
    // Whatever the lookup returns is stored, an English default included, so a key missing from
    // the table is not looked up again.
    if (found == texts.end())
        found = texts.emplace(key, localizedString(kTable, std::string(kPrefix) + key, englishDefault)).first;
    return found->second;
}

// Each fixed text from here on is one call with its key and its English default. cached() does no
// formatting, so a %1$@ in such a text would be shown as it stands; a text that needs an argument
// belongs with the formatted() ones. The key is used exactly as spelled, so a new spelling has to
// be made in the table as well.
const std::string& CollaborationStrings::onboardingStartCoEditingTitle() { return cached("onboarding.title.startCoEdtiting", "Start co-editing on your desktop!"); }
const std::string& CollaborationStrings::onboardingStartCoEditingDescription() { return cached("onboarding.description.startCoEdtiting", "Create content faster by working with your colleagues collaboratively. From quickly creating a presentation together to making last-minute changes to a document that’s being worked on by your peers."); }
const std::string& CollaborationStrings::onboardingCoEditViaRightClickTitle() { return cached("onboarding.title.coEditViaRightClick", "Co-edit via right-click context menu"); }
const std::string& CollaborationStrings::onboardingStartCoEditViaRightClickTitle() { return cached("onboarding.title.startCoEditViaRightClick", "Start co-editing via right-click context menu"); }
const std::string& CollaborationStrings::onboardingCoEditViaRightClickDescription() { return cached("onboarding.description.coEditViaRightClick", "Right-click on a file you would like to collaborate on and select “Co-edit in ...” from the context menu. If you have more co-editing options available, you will be able to find them in the “Open with” menu."); }
const std::string& CollaborationStrings::onboardingOtherWaysToCoEditTitle() { return cached("onboarding.title.otherWaysToCoEdit", "Other ways to co-edit"); }
const std::string& CollaborationStrings::onboardingOtherWaysToCoEditDescription() { return cached("onboarding.description.otherWaysToCoEdit", "Co-editing is also possible after double-clicking the document or through Web UI. If you would like to share the co-editing session simply share a link to the file as you normally would."); }
const std::string& CollaborationStrings::onboardingLearnHowToCollaborateTitle() { return cached("onboarding.title.learnHowToCollaborate", "Learn how to collaborate"); }
const std::string& CollaborationStrings::onboardingLearnHowToCollaborateDescription() { return cached("onboarding.description.learnHowToCollaborate", "In the following screens, we will give you a rundown on how to co-edit your documents with others."); }
const std::string& CollaborationStrings::onboardingProcessForCoEditingTitle() { return cached("onboarding.title.processForCoEditing", "Process for co-editing"); }
const std::string& CollaborationStrings::onboardingProcessForCoEditingDescription() { return cached("onboarding.description.processForCoEditing", "A browser prompt will appear every time you start co-editing. From there you will be able to open the proper app with your file in co-editing mode."); }
const std::string& CollaborationStrings::onboardingCoEditViaPopupTitle() { return cached("onboarding.title.coEditViaPopup", "Co-edit via our pop-up after you open a file"); }
const std::string& CollaborationStrings::onboardingCoEditViaPopupDescription() { return cached("onboarding.description.coEditViaPopup", "If you double click on a file, wait for our pop-up to load, and click on the “Co-edit ...“ button. It's recommended that you close the document you currently have open."); }
const std::string& CollaborationStrings::coEditTitle() { return cached("labels.title.coEdit", "Co-edit with Orvane"); }
const std::string& CollaborationStrings::joinCoEditTitle() { return cached("labels.title.joinCoEdit", "Co-editing session in progress"); }
const std::string& CollaborationStrings::fileTooBigTitle() { return cached("labels.title.fileTooBig", "Cannot co-edit due to file size"); }
const std::string& CollaborationStrings::cancelCollaborationTitle() { return cached("labels.title.cancelCollaboration", "Cancel co-editing"); }
const std::string& CollaborationStrings::noCloudConnectionTitle() { return cached("labels.title.noCloudConnection", "Cannot co-edit due to offline"); }
const std::string& CollaborationStrings::startCollaborationDescription() { return cached("labels.description.startCollaboration", "You can choose whether you would like to co-edit or work on your own."); }
// The fixed counterpart of joinCollaboration(): it speaks to the user who started the session, so
// it needs no name and can be cached.
const std::string& CollaborationStrings::joinCollaborationOwnerDescription() { return cached("labels.description.joinCollaborationOwner", "You have already started co-editing this file. Join the ongoing session here."); }
const std::string& CollaborationStrings::cancelCollaborationDescription() { return cached("labels.description.cancelCollaboration", "If you close this window you will cancel co-editing."); }
const std::string& CollaborationStrings::noCloudConnectionDescription() { return cached("labels.description.noCloudConnection", "You have to be online in order to co-edit with others. This file is only available for offline (local) editing."); }
const std::string& CollaborationStrings::processingFileStep() { return cached("labels.steps.processingFile", "Processing file"); }
const std::string& CollaborationStrings::connectWithCloudStep() { return cached("labels.steps.connectWithCloud", "Connect with Cloud"); }
const std::string& CollaborationStrings::beginToCoEditStep() { return cached("labels.steps.beginToCoEdit", "Begin to co-edit"); }
const std::string& CollaborationStrings::userActionStep() { return cached("labels.steps.userAction", "Waiting for user action"); }
const std::string& CollaborationStrings::fileIsReadyStep() { return cached("labels.steps.fileIsReady", "File is ready for co-editing"); }
const std::string& CollaborationStrings::stepStateReady() { return cached("labels.steps.state.ready", "Ready"); }
const std::string& CollaborationStrings::stepStateWorking() { return cached("labels.steps.state.working", "Working"); }
const std::string& CollaborationStrings::stepStatePaused() { return cached("labels.steps.state.paused", "Paused"); }
const std::string& CollaborationStrings::stepStateNext() { return cached("labels.steps.state.next", "Coming up next"); }
const std::string& CollaborationStrings::stepStateFailed() { return cached("labels.steps.state.failed", "Failed"); }
const std::string& CollaborationStrings::noInternetConnectionErrorTitle() { return cached("errors.title.noInternetConnection", "Oops! You don’t have internet"); }
const std::string& CollaborationStrings::failedToLaunchCoEditingErrorTitle() { return cached("errors.title.failedToLaunchCoEditing", "Failed to launch co-editing"); }
const std::string& CollaborationStrings::coEditingUnavailableOfflineErrorTitle() { return cached("errors.title.coEditingUnavailableOffline", "Co-editing is unavailable offline"); }
const std::string& CollaborationStrings::noConnectionErrorDescription() { return cached("errors.description.noConnection", "We’re unable to connect with Orvane. Please reconnect with internet in order to be able to access file either offline or in co-edit mode."); }
const std::string& CollaborationStrings::noInternetConnectionErrorDescription() { return cached("errors.description.noInternetConnection", "For co-editing to work, you need to be connected to the Internet. Please check your connection and return to this window to check progress."); }
const std::string& CollaborationStrings::permissionDeniedErrorDescription() { return cached("errors.description.permissionDenied", "Due to changes in folder permissions for file you wish to co-edit, we are unable to upload it to the cloud. Please confirm you have proper permissions to the folder."); }
const std::string& CollaborationStrings::fileRemovedErrorDescription() { return cached("errors.description.fileRemoved", "File you were trying to co-edit got deleted. Please restore the file and try again."); }
const std::string& CollaborationStrings::fileLockedErrorDescription() { return cached("errors.description.fileLocked", "File you were trying to co-edit got locked by another user. Please try again."); }
const std::string& CollaborationStrings::generalErrorDescription() { return cached("errors.description.generalError", "We’ve encountered a general error and we are unable to continue. Please cancel co-editing and try again."); }
const std::string& CollaborationStrings::workOnYourOwnButton() { return cached("buttons.workOnYourOwn", "Lock and work on your own"); }
const std::string& CollaborationStrings::coEditWithOthersButton() { return cached("buttons.coEditWithOthers", "Co-edit with others"); }
const std::string& CollaborationStrings::readOnlyModeButton() { return cached("buttons.readOnlyMode", "Preview in read-only mode"); }
const std::string& CollaborationStrings::workOfflineButton() { return cached("buttons.workOffline", "Work offline"); }
// A fixed label without an application name. coEditInApp() has a key of its own, so the two are
// translated separately.
const std::string& CollaborationStrings::coEditInButton() { return cached("buttons.coEditIn", "Co-edit in..."); }
const std::string& CollaborationStrings::alwaysOptionUnavailableTooltip() { return cached("tooltip.message.alwaysOptionUnavailable", "You cannot change preferred action for co-editing app without selecting integration first."); }
const std::string& CollaborationStrings::coEditingAppSettingsTooltipTitle() { return cached("tooltip.title.coEditingAppSettings", "Co-editing app settings"); }
const std::string& CollaborationStrings::changeCoEditingDefaultsTooltipTitle() { return cached("tooltip.title.changeCoEditingDefaults", "Change co-editing defaults in Configuration"); }
// This text and the next open with the same sentence but point to different places: this one says
// "here", the other names the Drive configuration. They have to stay separate entries.
const std::string& CollaborationStrings::youChangedCollabSettingsTooltip() { return cached("tooltip.message.youChangedCollabSettings", "You have recently set co-editing preferences. You can check them here."); }
const std::string& CollaborationStrings::changeCollabSettingsHereTooltip() { return cached("tooltip.message.changeCollabSettingsHere", "You have recently set co-editing preferences. You can check them in the Drive configuration, for any domain that supports co-editing."); }

// Not cached, as the text depends on the person: cached() finds by key alone and would hand the
// first person's text to everyone after.
std::string CollaborationStrings::joinCollaboration(const std::string& name, const std::optional<std::string>& email)
{
    return formatted("labels.description.joinCollaboration", "%1$@ has already started co-editing this file.", {person(name, email)});
}

// maxSize is the limit and not the size of the file. No comparison is made here; the caller
// decides that the file is too big.
std::string CollaborationStrings::fileTooBig(const std::optional<std::string>& providerName, std::int64_t maxSize)
{
    return formatted("labels.description.fileTooBig",
                     "Co-editing options are either limited or unavailable because the file exceeds %1$@'s maximum file size of %2$@.",
                     {providerName.value_or(kDefaultProvider), sizeText(maxSize)});
}

// For the user who started the session, so it takes no name. The arguments have the same order as
// in fileTooBig(): provider first, then size.
std::string CollaborationStrings::fileTooBigLockOwner(const std::optional<std::string>& providerName, std::int64_t maxSize)
{
    return formatted("labels.description.fileTooBigLockOwner",
                     "You have already started co-editing this file, however co-editing options are either limited or unavailable because the file exceeds %1$@'s maximum file size of %2$@.",
                     {providerName.value_or(kDefaultProvider), sizeText(maxSize)});
}

std::string CollaborationStrings::fileTooBigCollaborationLock(const std::optional<std::string>& providerName, const std::string& name,
                                                              const std::optional<std::string>& email, std::int64_t maxSize)
{
    // The person comes first here, which moves the provider to %2$@ and the size to %3$@. In the
    // two variants above they are %1$@ and %2$@, so an argument list copied from there would put
    // the provider in the person's place.
    return formatted("labels.description.fileTooBigCollaborationLock",
                     "%1$@ has already started co-editing this file, however co-editing options are either limited or unavailable because the file exceeds %2$@'s maximum file size of %3$@.",
                     {person(name, email), providerName.value_or(kDefaultProvider), sizeText(maxSize)});
}

std::string CollaborationStrings::incompatibleIntegrationToJoinCollaboration(const std::optional<std::string>& editorName,
                                                                             const std::optional<std::string>& sessionEditorName)
{
    return formatted("labels.description.incompatibleIntegrationToJoinCollaboration",
                     "Current co-editing session was started in %1$@. You cannot join this session via %2$@.",
                     {editorName.value_or(kDefaultProvider), sessionEditorName.value_or(kDefaultProvider)});
}

std::string CollaborationStrings::preparingFile(double progress)
{
    std::string percent = "100";
    // NaN and infinity are kept away from llround(), whose result is unspecified for a value that
    // does not fit its return type.
    if (std::isfinite(progress))
        percent = std::to_string(std::llround(progress * 100)) + "%";
    return formatted("labels.steps.preparingFile", "Preparing your file for co-editing (%1$@)", {percent});
}

// The application name goes in as given. Nothing replaces an empty one, so the caller passes a
// name fit to show.
std::string CollaborationStrings::coEditInApp(const std::string& application)
{
    return formatted("buttons.coEditInApp", "Co-edit in %1$@", {application});
}

std::string CollaborationStrings::alwaysPerformInApp(const std::string& application)
{
    return formatted("buttons.alwaysPerformInApp", "Always perform this action for %1$@", {application});
}

std::string CollaborationStrings::unableToCoEditTitle(const std::string& fileName)
{
    return formatted("notification.title.unable", "Cannot co-edit file %1$@", {fileName});
}

// The owner comes in as one ready string without an email, so person() is not used as it is in
// joinCollaboration().
std::string CollaborationStrings::fileLockedMessage(const std::string& ownerName)
{
    return formatted("notification.message.fileLocked",
                     "File is locked by %1$@. If you want to co-edit it please contact user who locked the file, folder owner or an administrator.",
                     {ownerName});
}
