/*
 * Runs each action in stages: a connection check, then for most actions a backend request built
 * from the item, then translation of the answer into a link or an error. Outcomes funnel through
 * succeed and fail, which tell the delegate first and the completion second. Viewing and sharing
 * have one reader for redirect answers, copying a link and partner integrations parse JSON bodies
 * of their own, and the direct link is assembled locally. Reply callbacks own copies of what they
 * need, because they can run after the starting call has returned. The only state that changes is
 * the delegate, kept under the mutex.
 */
#include "Services/UIActionService/DKUIActionsRequester.h"

#include "Common/CloudPath/CloudPath.h"
#include "Modules/Networking/APIClient/BackendService/Requests/DeviceRequests.h"
#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"
#include "Services/UIActionService/Links/CopyLinkErrorParser.h"
#include "Services/UIActionService/Links/CopyLinkLocalizedErrorFactory.h"
#include "Services/UIActionService/Links/LinkForFileRequest.h"
#include "Services/UIActionService/Links/UIActionLocalizedErrorFactory.h"

namespace {

// The page address is read from the redirect itself, so the backend has to hand the 303 over
// instead of following it.
constexpr int kSeeOther = 303;

// The cloud answered with a server error (which the backend refuses), as opposed to a transport or
// authorization failure, which passes through unchanged.
bool answered(const ResponsePtr& response)
{
    // A 503 from the host counts; a 401, a null response or one that is not HTTP does not, and the
    // caller then keeps the backend's own error.
    return response && response->isHTTP && response->statusCode >= 500;
}

}  // namespace

// Ownership by a shared_ptr is a precondition of the request methods: weak_from_this would
// otherwise give an empty pointer and every reply would be dropped. The private constructor
// enforces this, and is also why std::make_shared cannot be used here.
std::shared_ptr<DKUIActionsRequester> DKUIActionsRequester::create(std::shared_ptr<OVBackendProvider> backendProvider,
                                                                   std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor)
{
    return std::shared_ptr<DKUIActionsRequester>(new DKUIActionsRequester(std::move(backendProvider), std::move(connectionMonitor)));
}

DKUIActionsRequester::DKUIActionsRequester(std::shared_ptr<OVBackendProvider> backendProvider,
                                           std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor)
    : m_backendProvider(std::move(backendProvider)), m_connectionMonitor(std::move(connectionMonitor))
{
}

std::shared_ptr<DKUIActionsRequester> DKUIActionsRequester::copy() const
{
    // Outcomes of the copy reach only the completions until setDelegate is called on it.
    return create(m_backendProvider, m_connectionMonitor);
}

void DKUIActionsRequester::setDelegate(std::weak_ptr<DKUIActionsRequesterDelegate> delegate)
{
    MutexLock lock(m_mutex);
    m_delegate = std::move(delegate);
}

std::shared_ptr<DKUIActionsRequesterDelegate> DKUIActionsRequester::delegate() const
{
    // The lock covers just the promotion to a strong pointer. The caller then keeps the delegate
    // alive while reporting, and the delegate may call back into setDelegate without deadlock. An
    // expired or unset delegate gives null.
    MutexLock lock(m_mutex);
    return m_delegate.lock();
}

bool DKUIActionsRequester::isAbsoluteAddress(const std::string& text)
{
    auto separator = text.find("://");
    if (separator == std::string::npos || separator == 0)
        return false;
    for (size_t i = 0; i < separator; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!(std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'))))
            return false;
    }
    auto hostEnd = text.find_first_of("/?#", separator + 3);
    if (hostEnd == separator + 3 || separator + 3 >= text.size())
        return false;
    // Rejects spaces, control characters and DEL anywhere in the text. Bytes from 0x80 up pass, so
    // unescaped UTF-8 is accepted.
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7f)
            return false;
    return true;
}

// The delegate must come first: it reads info by reference, and the completion then receives it by
// move. In the opposite order the delegate would see an emptied value.
void DKUIActionsRequester::succeed(DKUIActionType action, const std::shared_ptr<Drive>& drive, DKUIActionInfo info,
                                   const Completion& completion)
{
    if (auto target = delegate())
        target->actionRequesterDidSucceed(*this, action, drive, info);
    if (completion)
        completion(std::move(info), std::nullopt);
}

// Runs on the calling thread in the same order as succeed. The completion gets an error and no
// info, which keeps its rule that exactly one is present.
void DKUIActionsRequester::fail(DKUIActionType action, const std::shared_ptr<Drive>& drive, const Error& error,
                                const Completion& completion)
{
    if (auto target = delegate())
        target->actionRequesterDidFail(*this, action, drive, error);
    if (completion)
        completion(std::nullopt, error);
}

// After true the drive is known to be non-null, and the actions rely on that when they dereference
// it. After false the outcome has already been reported, so the caller must simply return;
// reporting again would notify the delegate twice.
bool DKUIActionsRequester::checkConnectionForDrive(const std::shared_ptr<Drive>& drive, DKUIActionType action,
                                                   const Completion& completion)
{
    // A missing monitor or a null drive counts as no connection.
    if (m_connectionMonitor && drive && m_connectionMonitor->hasConnectionForDriveId(drive->driveID()))
        return true;
    fail(action, drive, Error::make(kErrorDomain, kNoConnectionCode, "No connection to the drive's host"), completion);
    return false;
}

void DKUIActionsRequester::invokePartnerIntegration(const InvokePartnerIntegrationActionItem& item, Completion completion)
{
    constexpr auto action = DKUIActionType::invokePartnerIntegration;
    if (!checkConnectionForDrive(item.drive, action, completion))
        return;
    auto request = std::make_shared<ExecutePartnerIntegrationRequest>(item.appId, item.integrationId, item.fileIds, item.folderIds);
    // A strong capture would keep the requester alive for as long as the request is pending.
    std::weak_ptr<DKUIActionsRequester> weakSelf = weak_from_this();
    auto drive = item.drive;
    m_backendProvider->backendForDrive(*drive)->jsonMetadata(
        request,
        [weakSelf, drive, completion](nlohmann::json body, ResponsePtr response) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            auto redirect = body.is_object() ? body.find("redirect") : body.end();
            // The type is tested before the text is read, because get throws on a value that is
            // not a string. A body such as {"redirect": 5} therefore ends in the try-again error
            // below, as does a relative address.
            if (body.is_object() && redirect != body.end() && redirect->is_string() &&
                isAbsoluteAddress(redirect->get<std::string>())) {
                self->succeed(action, drive, DKUIActionInfo{redirect->get<std::string>(), nullptr, nullptr}, completion);
                return;
            }
            self->fail(action, drive,
                       UIActionLocalizedErrorFactory::localizedErrorPleaseTryAgain(
                           UIActionLocalizedErrorFactory::kPartnerIntegrationDomain, response.get(), std::nullopt),
                       completion);
        },
        [weakSelf, drive, completion](BackendError error, ResponsePtr) {
            // The response is not consulted here: the backend's error is passed on whatever the
            // status was.
            if (auto self = weakSelf.lock())
                self->fail(action, drive, error.toError(), completion);
        });
}

// The drive must be non-null, so callers run checkConnectionForDrive first. The callbacks keep
// errorDomain as a bare pointer, so it has to outlive the request; a temporary string's buffer
// would dangle.
void DKUIActionsRequester::requestRedirectPage(DKUIActionType action, const std::shared_ptr<Drive>& drive,
                                               RequestPtr request, const char* errorDomain, Completion completion)
{
    std::weak_ptr<DKUIActionsRequester> weakSelf = weak_from_this();
    m_backendProvider->backendForDrive(*drive)->jsonMetadata(
        std::move(request),
        [weakSelf, action, drive, errorDomain, completion](nlohmann::json, ResponsePtr response) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            std::optional<std::string> location = response ? response->value("Location") : std::nullopt;
            // The answer lies in the status and the header, and the JSON body is ignored. A 200
            // that carries a "Location" is still a failure.
            if (response && response->statusCode == kSeeOther && location) {
                std::string link = isAbsoluteAddress(*location) ? *location : std::string();
                self->succeed(action, drive, DKUIActionInfo{link, nullptr, nullptr}, completion);
                return;
            }
            // An absolute "Location" on a failed answer is handed to the error; a relative one is
            // left out.
            std::optional<std::string> address;
            if (location && isAbsoluteAddress(*location))
                address = *location;
            // Only 404 means that the item is not available. Other statuses, and a null response,
            // become the try-again error.
            auto error = response && response->statusCode == 404
                             ? UIActionLocalizedErrorFactory::localizedErrorItemNotAvailable(errorDomain, response.get(), address)
                             : UIActionLocalizedErrorFactory::localizedErrorPleaseTryAgain(errorDomain, response.get(), address);
            self->fail(action, drive, error, completion);
        },
        [weakSelf, action, drive, errorDomain, completion](BackendError error, ResponsePtr response) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            // A 503 turns into the localized try-again error of the given domain, while a lost
            // connection keeps the error the backend gave.
            self->fail(action, drive,
                       answered(response) ? UIActionLocalizedErrorFactory::localizedErrorPleaseTryAgain(errorDomain, response.get(),
                                                                                                         std::nullopt)
                                          : error.toError(),
                       completion);
        });
}

void DKUIActionsRequester::viewInCloud(const ViewInCloudActionItem& item, Completion completion)
{
    constexpr auto action = DKUIActionType::viewInCloud;
    if (!checkConnectionForDrive(item.drive, action, completion))
        return;
    // The check took the completion by reference, so it is still intact and can be moved on here.
    requestRedirectPage(action, item.drive, std::make_shared<ViewInCloudLinkRequest>(item.path, item.isFolder),
                        UIActionLocalizedErrorFactory::kViewInCloudDomain, std::move(completion));
}

void DKUIActionsRequester::share(const ShareActionItem& item, Completion completion)
{
    constexpr auto action = DKUIActionType::share;
    if (!checkConnectionForDrive(item.drive, action, completion))
        return;
    // The base path comes from the first path alone, so the paths of one call are expected to have
    // the same parent. An empty list must not reach front(), which would be undefined; it gives an
    // empty base path, and the request is still sent.
    std::string basePath = item.paths.empty() ? std::string() : CloudPath::parent(item.paths.front());
    requestRedirectPage(action, item.drive,
                        std::make_shared<ShareLinkRequest>(item.paths, basePath, item.isFolder ? "Folder" : "File"),
                        UIActionLocalizedErrorFactory::kShareDomain, std::move(completion));
}

void DKUIActionsRequester::copyLink(const CopyLinkActionItem& item, Completion completion)
{
    constexpr auto action = DKUIActionType::copyLink;
    if (!checkConnectionForDrive(item.drive, action, completion))
        return;
    auto request = std::make_shared<LinkForFileRequest>(
        item.path, item.isFolder ? CopyLinkItemType::folder : CopyLinkItemType::file, std::nullopt);
    std::weak_ptr<DKUIActionsRequester> weakSelf = weak_from_this();
    auto drive = item.drive;
    // Copied out because the reference to the item may no longer be valid when the reply arrives.
    // The path goes into the finished link, and the folder flag selects the 400 and 403 errors.
    auto path = item.path;
    bool isFolder = item.isFolder;
    m_backendProvider->backendForDrive(*drive)->jsonMetadata(
        request,
        [weakSelf, drive, path, isFolder, completion](nlohmann::json body, ResponsePtr response) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            // With no response the status is 0, which matches none of the cases below and so ends
            // in the final try-again failure.
            int status = response ? response->statusCode : 0;
            auto pleaseTryAgain = CopyLinkLocalizedErrorFactory::localizedErrorPleaseTryAgain(response.get(), std::nullopt);
            if (status == 200 && body.is_object()) {
                std::optional<std::string> link;
                // Only the first entry counts: {"links": [{"url": "u1"}, {"url": "u2"}]} gives
                // "u1". Each level is checked for its type before it is read, so an odd body
                // leaves the link unset instead of throwing.
                if (auto links = body.find("links"); links != body.end() && links->is_array() && !links->empty() &&
                                                     links->front().is_object()) {
                    auto url = links->front().find("url");
                    if (url != links->front().end() && url->is_string())
                        link = url->get<std::string>();
                }
                // A missing password does not fail the action; the link is then reported without
                // one.
                std::optional<std::string> password;
                if (auto found = body.find("password"); found != body.end() && found->is_string())
                    password = found->get<std::string>();
                auto settings = CopyLinkSettings::payloadFromParams(body);
                // Both the link and the settings are required. A 200 that lacks either is reported
                // as a failure.
                if (link && settings) {
                    auto copied = std::make_shared<const CopyLink>(path, *link, password, *settings);
                    self->succeed(action, drive, DKUIActionInfo{std::nullopt, copied, nullptr}, completion);
                } else {
                    self->fail(action, drive, pleaseTryAgain, completion);
                }
                return;
            }
            if (status == 404) {
                self->fail(action, drive, CopyLinkLocalizedErrorFactory::localizedErrorItemNotAvailable(response.get(), std::nullopt),
                           completion);
                return;
            }
            if (status == 403) {
                // The body of a 403 may explain the refusal. When no reason can be read from it,
                // the try-again error takes its place.
                std::optional<Error> reason;
                if (auto parser = CopyLinkErrorParser::payloadFromParams(body))
                    reason = parser->validateWithIsDirectory(isFolder);
                self->fail(action, drive, reason.value_or(pleaseTryAgain), completion);
                return;
            }
            // A 400 is reported as the multiple-recipients error, chosen by whether the item is a
            // folder.
            if (status == 400) {
                self->fail(action, drive, CopyLinkLocalizedErrorFactory::localizedErrorLinkSharingMultipleRecipients(isFolder),
                           completion);
                return;
            }
            self->fail(action, drive, pleaseTryAgain, completion);
        },
        [weakSelf, drive, completion](BackendError error, ResponsePtr response) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            // The backend fails the statuses it refuses (server errors); they are answers all the same.
            self->fail(action, drive,
                       answered(response) ? CopyLinkLocalizedErrorFactory::localizedErrorPleaseTryAgain(response.get(), std::nullopt)
                                          : error.toError(),
                       completion);
        });
}

void DKUIActionsRequester::copyDirectLink(const CopyDirectLinkActionItem& item, Completion completion)
{
    constexpr auto action = DKUIActionType::copyDirectLink;
    if (!checkConnectionForDrive(item.drive, action, completion))
        return;
    // Without an id there is nothing to build the link from, so the item is reported as not
    // available, before this method returns.
    if (!item.itemId || item.itemId->empty()) {
        fail(action, item.drive, CopyLinkLocalizedErrorFactory::localizedErrorItemNotAvailable(), completion);
        return;
    }
    // The domain must be a bare host, since the scheme is added here. A folder with the id "42"
    // gets the path "/navigate/folder/42".
    std::string link = "https://" + item.drive->domainURLString + "/navigate/" + (item.isFolder ? "folder" : "file") +
                       "/" + *item.itemId;
    // The direct link goes into the third field of the info, where copyLink fills the second, so
    // receivers can tell the two apart. It carries neither password nor settings.
    succeed(action, item.drive,
            DKUIActionInfo{std::nullopt, nullptr, std::make_shared<const CopyLink>(item.path, link, std::nullopt, std::nullopt)},
            completion);
}

void DKUIActionsRequester::shareWithItem(const ShareActionItem& item, LinkCompletion completion)
{
    // Narrows the info to its link text. The delegate is still notified, because the call goes
    // through share. An empty completion has to be tested inside the wrapper: the wrapper itself
    // is never empty, so the test in succeed and fail cannot catch it.
    share(item, [completion = std::move(completion)](std::optional<DKUIActionInfo> info, std::optional<Error> error) {
        if (!completion)
            return;
        if (!error && info && info->link && isAbsoluteAddress(*info->link))
            completion(*info->link, std::nullopt);
        else
            completion(std::nullopt, std::move(error));
    });
}

void DKUIActionsRequester::invokePartnerIntegrationWithItem(const InvokePartnerIntegrationActionItem& item,
                                                            LinkCompletion completion)
{
    // Wrapped as in shareWithItem: the delegate hears the outcome first, then the caller gets the
    // address alone.
    invokePartnerIntegration(item, [completion = std::move(completion)](std::optional<DKUIActionInfo> info,
                                                                        std::optional<Error> error) {
        if (!completion)
            return;
        if (!error && info && info->link && isAbsoluteAddress(*info->link))
            completion(*info->link, std::nullopt);
        else
            completion(std::nullopt, std::move(error));
    });
}
