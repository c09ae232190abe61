// The errors of the copy-link and copy-direct-link actions: domain "com.orvane.uiactions.copyLink", code
// -1, the localized description the user reads in the failure notification, the HTTP status (null
// without a response) and the address ("" without one).
#pragma once

#include <optional>
#include <string>

#include "Modules/Networking/URLLoading/URLRequest.h"
#include "Platform/Error.h"

// Stateless. Thread-safe: all methods.
class CopyLinkLocalizedErrorFactory {
public:
    static constexpr const char* kErrorDomain = "com.orvane.uiactions.copyLink";

    static Error localizedErrorWithHTTPResponse(const URLResponse* response, const std::optional<std::string>& url,
                                                const std::string& localizedDescription);
    static Error localizedErrorPleaseTryAgain(const URLResponse* response, const std::optional<std::string>& url);
    static Error localizedErrorItemNotAvailable(const URLResponse* response, const std::optional<std::string>& url);
    static Error localizedErrorItemNotAvailable();
    static Error localizedErrorCopyDirectLinkForFolderFailed();
    static Error localizedErrorLinkSharingDisabled(bool isFolder);
    static Error localizedErrorLinkInsufficientPermission(bool isFolder);
    static Error localizedErrorLinkSharingMultipleRecipients(bool isFolder);
};

using OVCopyLinkLocalizedErrorFactory = CopyLinkLocalizedErrorFactory;
