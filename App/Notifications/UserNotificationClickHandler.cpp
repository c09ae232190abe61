/*
 * Turns a click into one of three outcomes read from the notification's user information: the
 * skipped-files callback, an address handed to the opener, or nothing. An address goes through the
 * URI parser and then the host check before the opener sees it. The completion comes last in each
 * case. The handler's members do not change after construction, so clicks on different queues
 * share it without a lock.
 */
#include "App/Notifications/UserNotificationClickHandler.h"

#include <algorithm>

#include "App/URLEvents/AddonURLSchemeHandler.h"
#include "App/URLEvents/URIParser.h"
#include "Common/Constants/OVUserNotificationCenterConstants.h"
#include "Common/Logger/Logger.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Process/ProcessRunner.h"

namespace {
constexpr auto kOpenerTimeout = std::chrono::seconds(30);  // xdg-open hands over and ends
}

UserNotificationClickHandler::UserNotificationClickHandler(std::vector<std::string> helpHosts,
                                                           std::function<void()> showSkippedFiles, Opener opener)
    : m_helpHosts(std::move(helpHosts)), m_showSkippedFiles(std::move(showSkippedFiles)), m_opener(std::move(opener))
{
}

std::vector<std::string> UserNotificationClickHandler::helpHostsForDomain(const std::string& domain)
{
    // The domain is used as given: "example.org" yields the one host "help.example.org". Since
    // isAllowedRedirect compares whole names, neither "example.org" nor "a.help.example.org"
    // matches it.
    return {"help." + domain};
}

void UserNotificationClickHandler::openWithDesktop(const std::string& url)
{
    // The job takes its own copy of the address because it can run after the caller's string is
    // gone.
    DispatchQueue::global()->async([url] {
        auto opened = ProcessRunner::run("xdg-open", {url}, ProcessOptions{kOpenerTimeout, std::nullopt});
        // Two failures end here: no result at all, logged with its error message, and a process
        // that ran without success, logged with what it wrote to standard error.
        if (!opened || !opened->succeeded())
            Logger::sharedLogger()->error("Cannot open the notification's address",
                                          {{"error", opened ? opened->standardError : opened.error().message}});
    });
}

bool UserNotificationClickHandler::isAllowedRedirect(const std::string& url, const std::vector<std::string>& helpHosts)
{
    // An address without an https host is refused, and an empty host list refuses every address.
    auto host = AddonURLSchemeHandler::httpsHost(url);
    return host && std::find(helpHosts.begin(), helpHosts.end(), *host) != helpHosts.end();
}

void UserNotificationClickHandler::userNotificationCenterDidReceiveNotification(UserNotificationCenter&,
                                                                                const UserNotification& notification,
                                                                                std::function<void()> completion)
{
    const auto& info = notification.userInfo;
    if (info.is_object() && !info.empty()) {
        auto type = info.find(OVUserNotificationCenterConstants::notificationType);
        auto redirect = info.find(OVUserNotificationCenterConstants::notificationRedirectPath);
        // The type is looked at before the address, so a skipped-files notification never opens
        // its redirect, even when no callback was given.
        if (type != info.end() && *type == OVUserNotificationCenterConstants::notificationTypeSkippedFiles) {
            if (m_showSkippedFiles)
                m_showSkippedFiles();
        } else if (redirect != info.end() && redirect->is_string()) {
            auto text = redirect->get<std::string>();
            auto address = URIParser::parse(text);
            if (!address || !isAllowedRedirect(*address, m_helpHosts))
                Logger::sharedLogger()->warning("Notification address not opened: not an https address of the help pages",
                                                {{"url", text.substr(0, text.find_first_of("?#"))}});
            else if (m_opener)
                m_opener(*address);
        }
    }
    if (completion)
        completion();
}
