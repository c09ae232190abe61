// What a click on a notification does: a skipped-files notification shows the skipped files; otherwise a
// notification that carries a redirect address opens it in the browser (read by the URI parser), but only
// an https address on one of the service's help hosts (the address travels from the file-system daemons, so it is not trusted
// blindly). Anything else only completes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "App/Notifications/UserNotificationCenterDelegate.h"

// Owner: the application delegate. Thread-safe: all methods (the collaborators are called on the
// clicking queue and must not block).
class UserNotificationClickHandler final : public UserNotificationCenterDelegate {
public:
    using Opener = std::function<void(const std::string& url)>;

    // helpHosts: exact host names (lower case). showSkippedFiles and opener may be empty (nothing happens).
    UserNotificationClickHandler(std::vector<std::string> helpHosts, std::function<void()> showSkippedFiles, Opener opener);

    // The service's help hosts for its domain: "help.<domain>".
    static std::vector<std::string> helpHostsForDomain(const std::string& domain);
    // Hands the address to the desktop's opener (xdg-open, started with the address as its argument) on a
    // background queue.
    static void openWithDesktop(const std::string& url);
    // Whether the address is https on one of the hosts.
    static bool isAllowedRedirect(const std::string& url, const std::vector<std::string>& helpHosts);

    void userNotificationCenterDidReceiveNotification(UserNotificationCenter& center, const UserNotification& notification,
                                                      std::function<void()> completion) override;

private:
    // Set once in the constructor.
    const std::vector<std::string> m_helpHosts;
    const std::function<void()> m_showSkippedFiles;
    const Opener m_opener;
};
