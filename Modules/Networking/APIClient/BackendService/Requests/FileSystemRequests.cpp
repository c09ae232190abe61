#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"

#include "Common/CloudPath/CloudPath.h"
#include "Platform/Text/PercentEncoding.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace {
// Keeps letters and digits of any script and - . _ ~ /; percent-encodes the rest.
std::string escapedForViewLink(const std::string& path)
{
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(path);
    std::string result;
    for (int32_t index = 0; index < text.length();) {
        UChar32 c = text.char32At(index);
        index += U16_LENGTH(c);
        std::string utf8;
        icu::UnicodeString(c).toUTF8String(utf8);
        bool kept = u_isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (kept) {
            result += utf8;
        } else {
            for (unsigned char byte : utf8)
                appendPercentEscaped(result, byte);
        }
    }
    return result;
}

BaseRequest::Fields fields(std::string endpoint, HTTPMethod method, ParameterEncoding encoding,
                           std::optional<nlohmann::json> parameters = std::nullopt, HeaderMap headers = {},
                           std::set<int> excluded = {}, std::optional<HeaderMap> additional = std::nullopt,
                           bool vortiq = true)
{
    BaseRequest::Fields result;
    result.endpoint = std::move(endpoint);
    result.method = method;
    result.encoding = encoding;
    result.parameters = std::move(parameters);
    result.headers = std::move(headers);
    result.excludedStatusCodes = std::move(excluded);
    result.additionalHeaders = std::move(additional);
    result.vortiqSupported = vortiq;
    return result;
}
}

FolderListingRequest::FolderListingRequest(const std::string& path, bool includePermissions, bool includeLocking,
                                           bool includeCollaboration, const std::optional<std::string>& etag)
    : BaseRequest("FolderListingRequest", [&] {
          nlohmann::json parameters = nlohmann::json::object();
          if (includeLocking)
              parameters["include_locks"] = "true";
          if (includePermissions)
              parameters["include_perm"] = "true";
          if (includeCollaboration)
              parameters["include_collaboration"] = "true";
          HeaderMap headers{{"Accept-Encoding", "gzip"}};
          if (etag)
              headers["If-None-Match"] = *etag;
          return fields("/api/v1/fs" + path, HTTPMethod::get, ParameterEncoding::url, parameters, headers,
                        clientErrors({403}), pathHeader(path));
      }())
{
}

FileMetadataRequest::FileMetadataRequest(const std::string& path, ItemType itemType)
    : BaseRequest("FileMetadataRequest",
                  fields("/rest/public/1.0/fsi", HTTPMethod::post, ParameterEncoding::json,
                         nlohmann::json{{"_method", "GET"}, {"path", path}, {"type", itemTypeText(itemType)}}, {}, {},
                         pathHeader(path)))
{
}

AddonFileMetadataRequest::AddonFileMetadataRequest(const std::string& endpoint, const DKFileSystemItem& item,
                                                   const std::string& userId, const std::string& domain)
    : BaseRequest("AddonFileMetadataRequest",
                  fields(endpoint, HTTPMethod::post, ParameterEncoding::json,
                         nlohmann::json{{"group_id", item.groupID() ? nlohmann::json(*item.groupID()) : nlohmann::json()},
                                        {"entry_id", item.entryID()},
                                        {"path", item.path()},
                                        {"user_id", userId},
                                        {"domain", domain}}))
{
}

AuthorizationRequest::AuthorizationRequest(const std::string& path)
    : BaseRequest("AuthorizationRequest", fields("/rest/public/FsMeta/1.0" + path, HTTPMethod::get,
                                                 ParameterEncoding::url, std::nullopt, {}, {}, pathHeader(path)))
{
}

CreateFolderRequest::CreateFolderRequest(const std::string& path)
    : BaseRequest("CreateFolderRequest", [&] {
          auto pieces = CloudPath::components(path);
          std::string name = pieces.empty() ? std::string() : pieces.back();
          std::string parent = pieces.empty() ? std::string() : CloudPath::withComponents({pieces.begin(), pieces.end() - 1});
          if (!parent.starts_with("/"))
              parent = "/" + parent;
          return fields("/rest/public/1.0/fsi/contents", HTTPMethod::post, ParameterEncoding::json,
                        nlohmann::json{{"_method", "POST"}, {"parentPath", parent}, {"name", name}},
                        {{"Content-Type", "application/vnd.orvane.fsi.item.create+json;v=1"}}, {}, pathHeader(path));
      }())
{
}

MoveItemRequest::MoveItemRequest(const std::string& source, const std::string& destination)
    : BaseRequest("MoveItemRequest", fields("/api/v1/fs" + source, HTTPMethod::post, ParameterEncoding::json,
                                            nlohmann::json{{"action", "move"}, {"destination", destination}},
                                            {{"Content-Type", "application/json"}}, {}, pathHeader(source))),
      m_path(source)
{
}

DeleteItemRequest::DeleteItemRequest(const std::string& path)
    : BaseRetryRequest("DeleteItemRequest",
                       fields("/api/v1/fs" + path, HTTPMethod::delete_, ParameterEncoding::url, std::nullopt, {},
                              clientErrors(), pathHeader(path)),
                       RetryPolicy::standard()),
      m_path(path)
{
}

DownloadRequest::DownloadRequest(const std::string& path, const std::string& entryId)
    : BaseRequest("DownloadRequest", fields("/api/v1/fs-content" + path, HTTPMethod::get, ParameterEncoding::url,
                                            nlohmann::json{{"entry_id", entryId}}, {}, {}, pathHeader(path)))
{
}

const std::set<int>& DownloadRequest::excludedStatusCodes() const
{
    // Made once and shared, not copied into each request: every ranged read of the file system builds
    // one of these requests.
    static const std::set<int> codes = clientErrors();
    return codes;
}

FileUploadRequest::FileUploadRequest(const std::string& remotePath, const std::filesystem::path& localPath,
                                     const std::string& lastModified, const std::optional<std::string>& entryId)
    : BaseRequest("FileUploadRequest", [&] {
          HeaderMap headers{{"Accept", "application/json, application/vnd.orvane.error+json;v=1"},
                            {"Last-Modified", lastModified}};
          if (entryId && !entryId->empty())
              headers["X-Orvane-Previous-EntryId"] = *entryId;
          auto result = fields("/api/v1/fs-content" + remotePath, HTTPMethod::post, ParameterEncoding::url,
                               std::nullopt, headers, {}, pathHeader(remotePath));
          result.timeout = std::chrono::seconds(300);
          // A removal that stops the upload of a new file once the service has it whole hears what the
          // service made, and deletes it.
          result.awaitsAnswerOnceSent = true;
          return result;
      }()),
      m_path(remotePath), m_uploadData{localPath, std::nullopt}
{
}

LockFileRequest::LockFileRequest(const std::string& path, const std::vector<std::string>& processes,
                                 const std::string& lockToken, long lockTimeout)
    : BaseRetryRequest("LockFileRequest", [&] {
          std::string applications;
          for (size_t i = 0; i < processes.size(); ++i)
              applications += (i ? "|" : "") + processes[i];
          return fields("/api/v1/fs" + path, HTTPMethod::post, ParameterEncoding::json,
                        nlohmann::json{{"action", "lock"},
                                       {"lock_timeout", std::to_string(lockTimeout)},
                                       {"lock_token", lockToken}},
                        {{"X-Orvane-Client-App-Name", applications}}, clientErrors({423}), pathHeader(path));
      }(), RetryPolicy::locking())
{
}

UnlockFileRequest::UnlockFileRequest(const std::string& path, std::optional<double> totalLockTime)
    : BaseRetryRequest("UnlockFileRequest", [&] {
          nlohmann::json parameters{{"action", "unlock"}};
          if (totalLockTime) {
              double seconds = std::trunc(*totalLockTime);
              if (!std::isfinite(seconds) || seconds < -9.2e18 || seconds > 9.2e18)
                  std::abort();  // callers pass only valid lock times
              parameters["total_lock_time"] = static_cast<std::int64_t>(seconds);
          }
          return fields("/api/v1/fs" + path, HTTPMethod::post, ParameterEncoding::json, parameters, {},
                        clientErrors(), pathHeader(path));
      }(), RetryPolicy::locking())
{
}

FileLockInformationRequest::FileLockInformationRequest(const std::string& path, ItemType itemType,
                                                       bool includeCollaboration)
    : BaseRequest("FileLockInformationRequest", [&] {
          nlohmann::json parameters{{"_method", "GET"}, {"path", path}, {"type", itemTypeText(itemType)}};
          if (includeCollaboration)
              parameters["additionalFields"] = "COLLABORATION";
          return fields("/rest/public/1.0/fsi", HTTPMethod::post, ParameterEncoding::json, parameters, {},
                        clientErrors({404}), pathHeader(path));
      }())
{
}

FolderLockingInformationRequest::FolderLockingInformationRequest(const std::string& path, bool includeCollaboration)
    : BaseRequest("FolderLockingInformationRequest", [&] {
          nlohmann::json parameters{{"path", path}};
          if (includeCollaboration)
              parameters["includeCollaboration"] = "true";
          return fields("/rest/public/v1/fsc/locks", HTTPMethod::get, ParameterEncoding::url, parameters, {},
                        clientErrors(), pathHeader(path));
      }())
{
}

LinkSettingsRequest::LinkSettingsRequest(const std::string& path, bool isFolder)
    : BaseRequest("LinkSettingsRequest",
                  fields("/rest/public/1.0/links/settings" + path, HTTPMethod::get, ParameterEncoding::url,
                         nlohmann::json{{"isFolderLink", isFolder}}, {}, clientErrors(), std::nullopt, false))
{
}

ShareLinkRequest::ShareLinkRequest(const std::vector<std::string>& items, const std::string& basePath,
                                   const std::string& type)
    : BaseRequest("ShareLinkRequest",
                  fields("/rest/public/navigate/services/share", HTTPMethod::post, ParameterEncoding::urlBody,
                         nlohmann::json{{"actionSource", "OVD"}, {"base", basePath}, {"items", items}, {"type", type}},
                         {{"Content-Type", "application/json"}}, {}, std::nullopt, false))
{
}

ViewInCloudLinkRequest::ViewInCloudLinkRequest(const std::string& path, bool isFolder)
    : BaseRequest("ViewInCloudLinkRequest", [&] {
          nlohmann::json parameters{{"actionSource", "OVD"}};
          if (isFolder) {
              std::string escaped = escapedForViewLink(path);
              std::string withoutLeading = escaped.substr(std::min(escaped.find_first_not_of('/'), escaped.size()));
              parameters["base"] = escaped;
              parameters["path"] = withoutLeading;
          } else {
              auto pieces = CloudPath::components(path);
              parameters["base"] = pieces.empty() ? std::string() : CloudPath::withComponents({pieces.begin(), pieces.end() - 1});
              parameters["path"] = path;
          }
          return fields(std::string("/rest/public/navigate/services/") + (isFolder ? "folder" : "preview"),
                        HTTPMethod::post, ParameterEncoding::urlBody, parameters, {{"Content-Type", "application/json"}},
                        {}, pathHeader(path), false);
      }())
{
}
