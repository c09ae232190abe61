// Failure detectors: each looks at one side of a failed or doubtful answer (status code, JSON body,
// error header, missing response) and names a reason or has no opinion. The group asks them in order.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Upload/UploadReasons.h"
#include "Upload/UploadTransferObjects.h"

namespace upload {

struct UploadResponseInfo {
    std::string cloudPath;
    std::optional<nlohmann::json> responseJSON;
    std::optional<HttpResponse> response;
    std::optional<Error> error;
};

// Stateless implementations may be called from any thread.
class UploadFailureDetector {
public:
    virtual ~UploadFailureDetector() = default;
    virtual std::optional<UploadFailureReason> detectFailure(const UploadResponseInfo& info) = 0;
};
using UploadFailureDetectorPtr = std::shared_ptr<UploadFailureDetector>;

class UploadFailureDetectorGroup final : public UploadFailureDetector {
public:
    explicit UploadFailureDetectorGroup(std::vector<UploadFailureDetectorPtr> detectors) : m_detectors(std::move(detectors)) {}
    std::optional<UploadFailureReason> detectFailure(const UploadResponseInfo& info) override;

private:
    std::vector<UploadFailureDetectorPtr> m_detectors;
};

class GoogleDocFileDetector {
public:
    // Whether the extension is "gdoc", "gsheet", "gslides" or "gdraw" (exact).
    bool isGoogleDocFile(const std::string& path) const;
};

// 5xx (known codes) internalServerError, 429 tooManyRequests, 409 googleDocFile for a document link.
class StatusBasedFailureDetector final : public UploadFailureDetector {
public:
    std::optional<UploadFailureReason> detectFailure(const UploadResponseInfo& info) override;

private:
    GoogleDocFileDetector m_googleDocFileDetector;
};

// The first entry of the body's "errors" list: its "code".
class ResponseBasedFailureDetector final : public UploadFailureDetector {
public:
    std::optional<UploadFailureReason> detectFailure(const UploadResponseInfo& info) override;
};

// The response header "X-Orvane-ErrorCode".
class HeaderBasedFailureDetector final : public UploadFailureDetector {
public:
    std::optional<UploadFailureReason> detectFailure(const UploadResponseInfo& info) override;
};

// No HTTP response at all: noConnection.
class ErrorBasedFailureDetector final : public UploadFailureDetector {
public:
    std::optional<UploadFailureReason> detectFailure(const UploadResponseInfo& info) override;
};

// The gateway's chain: status, response body, header, error.
std::shared_ptr<UploadFailureDetectorGroup> makeUploadFailureDetectorGroup();

}  // namespace upload
