#include "Components/UIKit/Main/OVURLOpener.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Process/ProcessRunner.h"

namespace {

constexpr auto kOpenerTimeout = std::chrono::seconds(30);  // xdg-open hands over to the browser and ends

std::string lowercasePrefix(const std::string& text, std::size_t length)
{
    auto prefix = text.substr(0, length);
    std::transform(prefix.begin(), prefix.end(), prefix.begin(), [](unsigned char c) { return std::tolower(c); });
    return prefix;
}

}  // namespace

OVURLOpener::OVURLOpener(Workspace workspace, std::shared_ptr<DispatchQueue> workQueue)
    : m_workspace(std::move(workspace)), m_workQueue(std::move(workQueue))
{
}

const std::shared_ptr<OVURLOpener>& OVURLOpener::defaultOpener()
{
    static const auto opener = std::make_shared<OVURLOpener>(&OVURLOpener::openWithDesktop, DispatchQueue::global());
    return opener;
}

bool OVURLOpener::isOpenable(const std::string& url)
{
    if (url.empty() || std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; }))
        return false;
    if (lowercasePrefix(url, 7) == "mailto:")
        return url.size() > 7;
    if (lowercasePrefix(url, 8) != "https://")
        return false;
    auto host = url.substr(8, url.find_first_of("/?#", 8) - 8);
    return !host.empty() && host.front() != '-';
}

bool OVURLOpener::openWithDesktop(const std::string& url)
{
    auto result = ProcessRunner::run("xdg-open", {url}, ProcessOptions{kOpenerTimeout, std::nullopt});
    return result && result->succeeded();
}

void OVURLOpener::open(const std::string& url, const std::shared_ptr<DispatchQueue>& callbackQueue,
                       std::function<void(bool opened)> completion)
{
    m_workQueue->async([workspace = m_workspace, url, callbackQueue, completion = std::move(completion)] {
        bool opened = isOpenable(url) && workspace && workspace(url);
        if (!completion)
            return;
        if (callbackQueue)
            callbackQueue->async([completion, opened] { completion(opened); });
        else
            completion(opened);
    });
}
