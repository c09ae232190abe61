/*
 * Looks up each text of the Preferences page by a fixed key in the table kTable, passing the
 * English wording along with it. Each method keeps its result in a function-local static: the
 * lookup runs on the first call, C++ makes other threads wait for it, and later calls return the
 * same string. A text therefore stays as first looked up until the process ends, whatever language
 * is chosen meanwhile. PreferencesViewModel takes the texts of its alerts and most of those of its
 * dialogs from here.
 */
#include "Components/Preferences/PreferencesStrings.h"

#include "Platform/Localization/LocalizedStrings.h"

const std::string& PreferencesStrings::title()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.labels.title", "Change Preferences");
    return text;
}

// Has its own key next to title, so a translation can word the page's name and the call to action
// differently.
const std::string& PreferencesStrings::navigationTitle()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.labels.navigationTitle", "Preferences");
    return text;
}

const std::string& PreferencesStrings::bandwidth()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.labels.bandwidth", "Passive bandwidth usage");
    return text;
}

const std::string& PreferencesStrings::bandwidthLimits()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.labels.bandwidthLimits", "Limits only apply when updating folders synced for offline access");
    return text;
}

// The colon belongs to the localized text, as in the other field labels that end in one; code that
// lays out the label must not add another.
const std::string& PreferencesStrings::maxUploadSpeed()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.labels.maxUploadSpeed", "Upload speed, max:");
    return text;
}

const std::string& PreferencesStrings::maxDownloadSpeed()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.labels.maxDownloadSpeed", "Download speed, max:");
    return text;
}

const std::string& PreferencesStrings::proxy()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.labels.proxy", "Proxy settings");
    return text;
}

const std::string& PreferencesStrings::webProxy()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.labels.webProxy", "Web proxy server:");
    return text;
}

const std::string& PreferencesStrings::username()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.labels.username", "Username:");
    return text;
}

const std::string& PreferencesStrings::password()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.labels.password", "Password:");
    return text;
}

// The key says "buttons" where the labels above say "labels". The segment is part of the lookup,
// so a text copied from a neighbour needs the segment of its own table entry.
const std::string& PreferencesStrings::setupManually()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.buttons.setupManually", "Set up proxy manually");
    return text;
}

const std::string& PreferencesStrings::useAuth()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.buttons.useAuth", "Proxy server requires password");
    return text;
}

const std::string& PreferencesStrings::language()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.labels.language", "Language");
    return text;
}

const std::string& PreferencesStrings::save()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.buttons.save", "Save Changes");
    return text;
}

// PreferencesViewModel::save shows this after handing the proxy and speed values to the updater
// and before it deals with a changed language, so the restart question can follow it.
const std::string& PreferencesStrings::saved()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.labels.saved", "Your preferences have been saved.");
    return text;
}

// One text for four cases: validate reports the same error for an empty address or port and, when
// authentication is on, for an empty username or password. The wording has to stay general enough
// for all of them.
const std::string& PreferencesStrings::missingProxy()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.errors.missingProxy", "You must specify your proxy information in order to save and apply these settings.");
    return text;
}

// The limit is written out in the text and not filled in from
// PreferencesViewModel::kMinimumSpeedKBps, so a change of that constant has to be repeated here
// and in the translations.
const std::string& PreferencesStrings::invalidSpeedValue()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.errors.invalidSpeedValue", "Speed should be at least 25 KB/s and be a numeric value.");
    return text;
}

// Title of the question in PreferencesViewModel::confirmDiscardingChanges. It must read well with
// the buttons there, which come from GenericStrings (continue and cancel): continuing means losing
// the edits.
const std::string& PreferencesStrings::confirmationTitle()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.confirmation.title", "Continue without saving?");
    return text;
}

const std::string& PreferencesStrings::confirmationMessage()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.confirmation.message", "If you continue, your changes won't be saved.");
    return text;
}

// Its key lies under "language.confirmation", apart from the "confirmation" keys of the
// unsaved-changes question, so the two dialogs are translated independently. The application's
// name is spelled out in this text, while the dialog's title takes it from
// GenericStrings::appName; a new name has to be entered in both places.
const std::string& PreferencesStrings::languageConfirmationMessage()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.language.confirmation.message", "Language changes will apply only after Orvane Desktop App is restarted");
    return text;
}

// Labels the button that runs the restartApplication callback, when one was supplied.
const std::string& PreferencesStrings::languageConfirmationConfirmTitle()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.language.confirmation.confirm.title", "Restart Now");
    return text;
}

// Labels the button that has no callback. The new language is already stored when the dialog
// appears, so this choice postpones the restart and does not undo the change.
const std::string& PreferencesStrings::languageConfirmationCancelTitle()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.language.confirmation.cancel.title", "Restart Later");
    return text;
}

const std::string& PreferencesStrings::collabAsk()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.collab.ask", "Ask");
    return text;
}

const std::string& PreferencesStrings::collabAlways()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.collab.always", "Always co-edit");
    return text;
}

const std::string& PreferencesStrings::collabNever()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.collab.never", "Never co-edit");
    return text;
}

// Differs from collabAsk: an application without a stored option is still treated as ask by
// coediting::optionOf, so this text describes a missing choice and not a fourth behaviour.
const std::string& PreferencesStrings::collabNotSet()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.collab.notSet", "Not set");
    return text;
}

const std::string& PreferencesStrings::collaborationLabel()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.labels.collaborationLabel", "Co-editing app defaults");
    return text;
}

const std::string& PreferencesStrings::preferredIntegrationLabel()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.labels.preferredIntegrationLabel", "Preferred integration");
    return text;
}

// The application names go through the table like any other text, so their labels can be changed
// there without touching code.
const std::string& PreferencesStrings::wordCollaborationLabel()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.labels.wordCollaborationLabel", "Microsoft Word");
    return text;
}

const std::string& PreferencesStrings::excelCollaborationLabel()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.labels.excelCollaborationLabel", "Microsoft Excel");
    return text;
}

const std::string& PreferencesStrings::powerPointCollaborationLabel()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.labels.powerPointCollaborationLabel", "Microsoft PowerPoint");
    return text;
}

// The apostrophe here is the typographic one (U+2019), unlike the plain one in
// confirmationMessage. A search or comparison has to use the same character.
const std::string& PreferencesStrings::noCollaborationAppsLabel()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.labels.noCollaborationAppsLabel", "Currently you don’t have any apps that can use this option.");
    return text;
}

const std::string& PreferencesStrings::doubleClickCollaborationDisabled()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.labels.doubleClickCollaborationDisabled", "Double-click collaboration is currently disabled for the user.");
    return text;
}

const std::string& PreferencesStrings::collabActionLabel()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.collab.actionLabel", "Action");
    return text;
}

const std::string& PreferencesStrings::collabThereIsDefaultMessage()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.collab.thereIsDefaultMessage", "Integrations for co-editing are set by your administrator.");
    return text;
}

// Matches the scope of coediting::CollaborationSettings, which holds one user's choices on one
// domain; a change of that scope makes this text wrong.
const std::string& PreferencesStrings::collabSettingsAreSharedMessage()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.collab.settingsAreSharedMessage", "Co-editing settings are shared between all drives connected to the same domain by the same user.");
    return text;
}

// The key has an extra "message" segment that the neighbouring "collab" keys lack, and it has to
// stay in step with the table entry.
const std::string& PreferencesStrings::collabSettingsMoved()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.collab.message.settingsMoved", "Co-editing options have moved to Drives. You can find them under each drives three dot menu, by selecting the configuration option.");
    return text;
}

const std::string& PreferencesStrings::resetCollaborationButton()
{
    static const std::string text = localizedString(kTable, "com.orvane.preferences.buttons.resetCollaborationButton", "Reset all co-editing options");
    return text;
}
