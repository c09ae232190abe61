// One call to the service's REST API: endpoint, parameters, headers, encoding, method, time-out and the
// statuses that fail it. Built once by a constructor; afterwards only its headers and task identifier
// change (middleware, backend), and its time-out before it is sent. OVRequest is what the backend and the middleware see of a request.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "Modules/Networking/APIClient/BackendService/BackendError.h"
#include "Modules/Networking/APIClient/BackendService/RetryPolicy.h"
#include "Modules/Networking/URLLoading/URLRequest.h"

enum class HTTPMethod : int { get = 0, post = 1, delete_ = 2, head = 3 };
std::string methodText(HTTPMethod method);

enum class ParameterEncoding : int { url = 0, urlBody = 1, json = 2, jsonArray = 3 };

enum class ItemType : int { file = 0, folder = 1 };
std::string itemTypeText(ItemType type);  // "FILE", "FOLDER"

enum class RemoteActionStatus : int { acknowledged = 0, success = 1, failure = 2 };
std::string remoteActionStatusText(RemoteActionStatus status);  // "ACK", "SUCCESS", "FAILURE"

using HeaderMap = std::map<std::string, std::string>;

// The body of an upload: a local file streamed from disk, or bytes.
struct UploadData {
    std::optional<std::filesystem::path> fileUrl;
    std::optional<Bytes> fileData;
};

// A request object belongs to one backend call at a time; its mutable fields are changed only on that
// call's path, so it carries no lock.
class OVRequest {
public:
    virtual ~OVRequest() = default;
    virtual const std::string& endpoint() const = 0;
    // The endpoint as it goes into the URL: every path segment percent-encoded on its own.
    virtual const std::string& encodedEndpoint() const = 0;
    virtual const std::optional<nlohmann::json>& parameters() const = 0;
    virtual const HeaderMap& headers() const = 0;
    virtual void setHeader(const std::string& key, std::string value) = 0;
    virtual void removeHeader(const std::string& key) = 0;
    virtual ParameterEncoding encoding() const = 0;
    virtual HTTPMethod method() const = 0;
    virtual std::chrono::duration<double> timeout() const = 0;
    // See URLRequest::awaitsAnswerOnceSent.
    virtual bool awaitsAnswerOnceSent() const { return false; }
    virtual bool vortiqSupported() const = 0;
    virtual std::int64_t taskIdentifier() const = 0;
    virtual void setTaskIdentifier(std::int64_t identifier) = 0;
    virtual const std::set<int>& excludedStatusCodes() const = 0;
    virtual const std::optional<HeaderMap>& additionalHeaders() const = 0;
    // The body as a dictionary: {} for an empty body, an object as is, an array of objects under
    // "payload"; anything else fails with malformedJSON.
    virtual std::expected<nlohmann::json, ResponseError> parse(const Bytes& data) const = 0;
    // Text form for error descriptions: "<ClassName> METHOD endpoint".
    virtual std::string description() const = 0;
};

// Requests the backend may send again after a failure.
class OVRetryRequest {
public:
    virtual ~OVRetryRequest() = default;
    // Asks the policy; on yes the retry count grows by one.
    virtual bool retry(const URLResponse* response, const std::optional<Error>& error) = 0;
};

// Requests whose body is an upload.
class OVUploadRequest {
public:
    virtual ~OVUploadRequest() = default;
    virtual const UploadData& uploadData() const = 0;
};

class BaseRequest : public OVRequest {
public:
    struct Fields {
        std::string endpoint;
        std::optional<nlohmann::json> parameters;
        HeaderMap headers;
        ParameterEncoding encoding = ParameterEncoding::url;
        HTTPMethod method = HTTPMethod::get;
        std::chrono::duration<double> timeout = std::chrono::seconds(60);
        bool awaitsAnswerOnceSent = false;
        bool vortiqSupported = true;
        std::set<int> excludedStatusCodes;
        std::optional<HeaderMap> additionalHeaders;
        // Set when parts of the endpoint were already encoded as single segments (identifiers);
        // otherwise the endpoint is encoded segment by segment.
        std::optional<std::string> encodedEndpoint;
    };

    BaseRequest(std::string className, Fields fields);

    const std::string& endpoint() const override { return m_fields.endpoint; }
    const std::string& encodedEndpoint() const override { return m_encodedEndpoint; }
    const std::optional<nlohmann::json>& parameters() const override { return m_fields.parameters; }
    const HeaderMap& headers() const override { return m_fields.headers; }
    void setHeaders(HeaderMap headers) { m_fields.headers = std::move(headers); }
    void setHeader(const std::string& key, std::string value) override { m_fields.headers[key] = std::move(value); }
    void removeHeader(const std::string& key) override { m_fields.headers.erase(key); }
    ParameterEncoding encoding() const override { return m_fields.encoding; }
    HTTPMethod method() const override { return m_fields.method; }
    std::chrono::duration<double> timeout() const override { return m_fields.timeout; }
    bool awaitsAnswerOnceSent() const override { return m_fields.awaitsAnswerOnceSent; }
    // A time-out the caller chose in place of the class's own, before the request is sent: how long a
    // file-system call may wait for a stalled service.
    void setTimeout(std::chrono::duration<double> timeout) { m_fields.timeout = timeout; }
    bool vortiqSupported() const override { return m_fields.vortiqSupported; }
    std::int64_t taskIdentifier() const override { return m_taskIdentifier; }
    void setTaskIdentifier(std::int64_t identifier) override { m_taskIdentifier = identifier; }
    const std::set<int>& excludedStatusCodes() const override { return m_fields.excludedStatusCodes; }
    const std::optional<HeaderMap>& additionalHeaders() const override { return m_fields.additionalHeaders; }
    std::expected<nlohmann::json, ResponseError> parse(const Bytes& data) const override;
    std::string description() const override;

    // The shared parser.
    static std::expected<nlohmann::json, ResponseError> parseBody(const Bytes& data);
    // The value of "X-Orvane-Path" for a cloud path: lower-cased, NFC, percent-encoded except letters,
    // marks, digits and !#$&'()*+,-./:;=?@[]_~.
    static std::string pathHeaderValue(const std::string& cloudPath);
    // {"X-Orvane-Path": pathHeaderValue(path)}
    static HeaderMap pathHeader(const std::string& cloudPath);
    // Percent-encodes every path segment of the text on its own ("/" separates, "?", "#", "%" escaped).
    static std::string escapedPath(const std::string& path);
    // Percent-encodes the whole text as one segment ("/" escaped too): identifiers and user names.
    static std::string escapedSegment(const std::string& text);
    // The set 400..499 without the given codes.
    static std::set<int> clientErrors(std::initializer_list<int> except = {});

private:
    // Set once in the constructor.
    const std::string m_className;
    Fields m_fields;
    std::string m_encodedEndpoint;
    std::int64_t m_taskIdentifier = -1;
};

class BaseRetryRequest : public BaseRequest, public OVRetryRequest {
public:
    // policy must outlive the request (the shared policies live for the process).
    BaseRetryRequest(std::string className, Fields fields, const OVRetryPolicyProtocol& policy);

    bool retry(const URLResponse* response, const std::optional<Error>& error) override;
    long retryCount() const { return m_retryCount; }
    const OVRetryPolicyProtocol& retryPolicy() const { return m_policy; }

private:
    const OVRetryPolicyProtocol& m_policy;
    long m_retryCount = 0;
};

// Requests that change one cloud path.
class FileModificationRequest {
public:
    virtual ~FileModificationRequest() = default;
    virtual const std::string& path() const = 0;
};
