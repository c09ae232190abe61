/*
 * Looks up each permission text on the first call of its method and returns a reference to that
 * one stored copy from then on.
 */
#include "Services/UIActionService/Links/CloudMessagesStrings.h"

#include "Platform/Localization/LocalizedStrings.h"

const std::string& CloudMessagesStrings::copyLinkForFolderFailed()
{
    // The static is initialised once even when several threads arrive together, and its reference
    // stays valid until the program ends. A change of language after the first call does not reach
    // it.
    static const std::string text = localizedString(kTable, "com.orvane.cloud.messages.copylink.permission.folder",
                                                    "You don't have permissions to create links for this folder.");
    return text;
}

const std::string& CloudMessagesStrings::copyLinkForFileFailed()
{
    static const std::string text = localizedString(kTable, "com.orvane.cloud.messages.copylink.permission.file",
                                                    "You don't have permissions to create links for this file.");
    return text;
}

const std::string& CloudMessagesStrings::copyDirectLinkForFolderFailed()
{
    static const std::string text =
        localizedString(kTable, "com.orvane.cloud.messages.copyDirectLink.permission.folder",
                        "You don't have permissions to create direct links for this folder.");
    return text;
}
