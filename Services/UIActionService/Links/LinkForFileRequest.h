// The request for a shareable link to one item: POST "/api/v1/links" with the item's path and kind, on the
// domain's default link options (the application never sends settings of its own).
#pragma once

#include <optional>
#include <string>

#include "Modules/Networking/APIClient/BackendService/BaseRequest.h"
#include "Services/UIActionService/Links/CopyLinkSettings.h"

class LinkForFileRequest final : public BaseRequest {
public:
    static constexpr const char* kEndpoint = "/api/v1/links";

    // The body is {"path", "type": "file"|"folder", "useDefaultSettings": true}; `settings` is accepted for
    // the callers' form only and always absent in the application.
    LinkForFileRequest(const std::string& path, CopyLinkItemType folder, const std::optional<CopyLinkSettings>& settings);
};

using OVLinkForFileRequest = LinkForFileRequest;
