/*
 * Builds the errors of the link actions through one chain: each named method picks a text and ends
 * in localizedErrorWithHTTPResponse, which alone fills the domain, the code and the user info.
 * Methods that take a response pass it on with the address. The others describe a refusal by its
 * reason alone and pass neither, so their status is null and their address empty.
 */
#include "Services/UIActionService/Links/CopyLinkLocalizedErrorFactory.h"

#include "Components/Strings/GenericStrings.h"
#include "Components/Strings/PermissionStrings.h"
#include "Services/UIActionService/Links/CloudMessagesStrings.h"

Error CopyLinkLocalizedErrorFactory::localizedErrorWithHTTPResponse(const URLResponse* response,
                                                                    const std::optional<std::string>& url,
                                                                    const std::string& localizedDescription)
{
    nlohmann::json userInfo = nlohmann::json::object();
    // The description is stored here as well as passed to Error::make, so the two must stay the
    // same text.
    userInfo[Error::kLocalizedDescriptionKey] = localizedDescription;
    // Both branches are wrapped as json because the conditional operator needs one common type.
    // Null keeps "no response" apart from any status number, so a reader must test for null before
    // taking an integer.
    userInfo["httpResponseStatusCode"] = response ? nlohmann::json(response->statusCode) : nlohmann::json(nullptr);
    // A missing address and an empty one look the same to whoever reads the error.
    userInfo["url"] = url.value_or("");
    return Error::make(kErrorDomain, -1, localizedDescription, std::move(userInfo));
}

Error CopyLinkLocalizedErrorFactory::localizedErrorPleaseTryAgain(const URLResponse* response,
                                                                 const std::optional<std::string>& url)
{
    return localizedErrorWithHTTPResponse(response, url, GenericStrings::pleaseTryAgainLater());
}

Error CopyLinkLocalizedErrorFactory::localizedErrorItemNotAvailable(const URLResponse* response,
                                                                   const std::optional<std::string>& url)
{
    return localizedErrorWithHTTPResponse(response, url, PermissionStrings::itemIsNotYetAvailable());
}

Error CopyLinkLocalizedErrorFactory::localizedErrorItemNotAvailable()
{
    // Without a response or address there is only the text to report; the overload above still
    // supplies it, so both forms read alike.
    return localizedErrorItemNotAvailable(nullptr, std::nullopt);
}

Error CopyLinkLocalizedErrorFactory::localizedErrorCopyDirectLinkForFolderFailed()
{
    return localizedErrorWithHTTPResponse(nullptr, std::nullopt, CloudMessagesStrings::copyDirectLinkForFolderFailed());
}

Error CopyLinkLocalizedErrorFactory::localizedErrorLinkSharingDisabled(bool isFolder)
{
    // Concerns link sharing as a whole being disabled; a missing permission on the single item is
    // reported by localizedErrorLinkInsufficientPermission with other texts.
    return localizedErrorWithHTTPResponse(nullptr, std::nullopt,
                                          isFolder ? PermissionStrings::folderLinkSharingDisabled()
                                                   : PermissionStrings::fileLinkSharingDisabled());
}

Error CopyLinkLocalizedErrorFactory::localizedErrorLinkInsufficientPermission(bool isFolder)
{
    return localizedErrorWithHTTPResponse(nullptr, std::nullopt,
                                          isFolder ? CloudMessagesStrings::copyLinkForFolderFailed()
                                                   : CloudMessagesStrings::copyLinkForFileFailed());
}

Error CopyLinkLocalizedErrorFactory::localizedErrorLinkSharingMultipleRecipients(bool isFolder)
{
    return localizedErrorWithHTTPResponse(nullptr, std::nullopt,
                                          isFolder ? PermissionStrings::folderLinkSharingMultipleRecipients()
                                                   : PermissionStrings::fileLinkSharingMultipleRecipients());
}
