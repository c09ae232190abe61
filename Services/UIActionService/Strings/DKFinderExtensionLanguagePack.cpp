/*
 * Builds the JSON object of menu and badge texts by pairing each key the extension reads with a
 * text from FinderExtensionStrings.
 */
#include "Services/UIActionService/Strings/DKFinderExtensionLanguagePack.h"

#include "Services/UIActionService/Strings/FinderExtensionStrings.h"

nlohmann::json DKFinderExtensionLanguagePack::languagePack()
{
    using Strings = FinderExtensionStrings;
    // The keys are a contract with the reader and do not always follow the member names:
    // "syncForOffline" carries subscribePath() and "viewLink" carries viewLinkOptions(). Renaming
    // a member is harmless to the reader, renaming a key is not. The library turns a braced list
    // of string-led pairs into an object, and the texts are copied into it, so changing the
    // returned object leaves the stored strings alone.
    return nlohmann::json{
        {"parentFolderExcluded", Strings::parentFolderExcludedFromSync()},
        {"syncForOffline", Strings::subscribePath()},
        {"syncingForOffline", Strings::syncInProgress()},
        {"copyLink", Strings::copyLink()},
        {"copyDirectLink", Strings::copyDirectLink()},
        {"viewInCloud", Strings::viewInCloud()},
        {"viewLink", Strings::viewLinkOptions()},
        {"excludedFile", Strings::fileExcluded()},
        {"manageOfflineFolders", Strings::manageOfflineFolders()},
        {"share", Strings::share()},
        {"openWith", Strings::openWith()},
        {"statusUpload", Strings::statusUpload()},
        {"statusSync", Strings::statusSync()},
        {"statusPartiallySync", Strings::statusPartiallySync()},
        {"statusCheck", Strings::statusCheck()},
        {"statusError", Strings::statusError()},
        {"statusVortiqSync", Strings::statusVortiqSync()},
        {"statusConnectedFolder", Strings::statusConnectedFolder()},
        {"searchInFolder", Strings::searchInFolder()},
        {"connectFolder", Strings::connectFolder()},
        {"disconnectFolder", Strings::disconnectFolder()},
        {"parentFolderConnected", Strings::parentFolderConnected()},
        {"childFolderConnected", Strings::childFolderConnected()},
    };
}
