/*
 * Prepares the POST for a link to one item. The fields come from a free function because the base
 * class needs them before this object exists.
 */
#include "Services/UIActionService/Links/LinkForFileRequest.h"

namespace {

BaseRequest::Fields linkFields(const std::string& path, CopyLinkItemType folder)
{
    BaseRequest::Fields fields;
    fields.endpoint = LinkForFileRequest::kEndpoint;
    // For a folder "/Shared" the body holds that path, type "folder" and useDefaultSettings true.
    fields.parameters = nlohmann::json{{"path", path}, {"type", toString(folder)}, {"useDefaultSettings", true}};
    fields.headers = {{"Content-Type", "application/json"},
                      {"Accept", "application/json, application/vnd.orvane.error+json; v=2"}};
    // Must agree with the Content-Type header set above.
    fields.encoding = ParameterEncoding::json;
    fields.method = HTTPMethod::post;
    fields.timeout = std::chrono::seconds(60);
    fields.vortiqSupported = false;  // links are made by the cloud, never by an appliance
    return fields;
}

}  // namespace

LinkForFileRequest::LinkForFileRequest(const std::string& path, CopyLinkItemType folder,
                                       const std::optional<CopyLinkSettings>&)
    : BaseRequest("LinkForFileRequest", linkFields(path, folder))
{
}
