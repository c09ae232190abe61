// The failure detectors of regular and chunked uploads.
#include "Upload/UploadFailureDetection.h"

#include "Common/CloudPath/CloudPath.h"
#include "Upload/HttpStatusCode.h"
#include "Upload/UploadPaths.h"

namespace upload {

// Names one reason for a failed upload by asking a chain of detectors in turn, where the first
// answer ends the search and no answer means the failure was not recognised.
// makeUploadFailureDetectorGroup fixes the order: status code, JSON body, error header, then
// missing response. The order decides conflicts, so a known 5xx status wins over a body that says
// PERMISSION_DENIED. The detectors keep nothing between calls, which lets one group serve many
// uploads.
std::optional<UploadFailureReason> UploadFailureDetectorGroup::detectFailure(const UploadResponseInfo& info)
{
    for (const auto& detector : m_detectors)
        if (auto reason = detector->detectFailure(info))
            return reason;
    return std::nullopt;
}

bool GoogleDocFileDetector::isGoogleDocFile(const std::string& path) const
{
    auto extension = CloudPath::pathExtension(path);
    return extension == "gdoc" || extension == "gsheet" || extension == "gslides" || extension == "gdraw";
}

std::optional<UploadFailureReason> StatusBasedFailureDetector::detectFailure(const UploadResponseInfo& info)
{
    if (!info.response)
        return std::nullopt;
    // A number that httpStatusCode does not know gives no code, so an unlisted 5xx is not called a
    // server error here and is left to the later detectors.
    auto code = httpStatusCode(info.response->statusCode);
    if (!code)
        return std::nullopt;
    if (isServerError(*code))
        return UploadFailureReason::internalServerError;
    if (*code == HttpStatusCode::tooManyRequests)
        return UploadFailureReason::tooManyRequests;
    // A 409 alone is no reason: for "a.docx" the chain goes on, and a FileAlreadyExists header can
    // still make it fileExists.
    if (*code == HttpStatusCode::conflict && m_googleDocFileDetector.isGoogleDocFile(info.cloudPath))
        return UploadFailureReason::googleDocFile;
    return std::nullopt;
}

std::optional<UploadFailureReason> ResponseBasedFailureDetector::detectFailure(const UploadResponseInfo& info)
{
    if (!info.responseJSON || !info.responseJSON->is_object() || info.responseJSON->empty())
        return std::nullopt;
    auto errors = info.responseJSON->find("errors");
    if (errors == info.responseJSON->end() || !errors->is_array() || errors->empty())
        return std::nullopt;
    // One malformed entry discredits the whole list, although just the first is read: [{"code":
    // "PERMISSION_DENIED"}, 5] gives no reason.
    for (const auto& entry : *errors)
        if (!entry.is_object())
            return std::nullopt;
    const auto& first = errors->front();
    auto code = first.find("code");
    // The type is checked first because get<std::string>() throws on a code that is, say, a
    // number.
    if (code == first.end() || !code->is_string())
        return std::nullopt;
    auto text = code->get<std::string>();
    if (text == "BLOCKED_FOR_UPLOADS")
        return UploadFailureReason::outOfSpace;
    if (text == "PERMISSION_DENIED")
        return UploadFailureReason::permissionDenied;
    if (text == "FILE_LOCKED_VALIDATION")
        return UploadFailureReason::fileLocked;
    return std::nullopt;
}

std::optional<UploadFailureReason> HeaderBasedFailureDetector::detectFailure(const UploadResponseInfo& info)
{
    if (!info.response)
        return std::nullopt;
    auto value = info.response->header("X-Orvane-ErrorCode");
    if (!value)
        return std::nullopt;
    // Values must match exactly, case included: "prohibited" is found, "Prohibited" is not.
    static const std::pair<const char*, UploadFailureReason> kTable[] = {
        {"FileLocked", UploadFailureReason::fileLocked},
        {"prohibited", UploadFailureReason::permissionDenied},
        {"MalwareDetected", UploadFailureReason::malwareDetected},
        {"FolderSizeViolation", UploadFailureReason::folderTooBig},
        {"FolderAlreadyExists", UploadFailureReason::folderExists},
        {"FileAlreadyExists", UploadFailureReason::fileExists},
        {"FailedValidation", UploadFailureReason::fileValidationFailed},
    };
    for (const auto& [text, reason] : kTable)
        if (*value == text)
            return reason;
    return std::nullopt;
}

std::optional<UploadFailureReason> ErrorBasedFailureDetector::detectFailure(const UploadResponseInfo& info)
{
    // info.error is not consulted. Being last in the chain, this runs when a missing response came
    // with no telling JSON body.
    if (!info.response)
        return UploadFailureReason::noConnection;
    return std::nullopt;
}

std::shared_ptr<UploadFailureDetectorGroup> makeUploadFailureDetectorGroup()
{
    return std::make_shared<UploadFailureDetectorGroup>(std::vector<UploadFailureDetectorPtr>{
        std::make_shared<StatusBasedFailureDetector>(), std::make_shared<ResponseBasedFailureDetector>(),
        std::make_shared<HeaderBasedFailureDetector>(), std::make_shared<ErrorBasedFailureDetector>()});
}

}  // namespace upload
