// Opens web pages and mail links with the desktop's default handler, off the main queue, and tells the
// caller on a queue of its choice whether it worked. Only https and mailto addresses are opened; the
// address reaches the opener program as one argument, never through a shell.
#pragma once

#include <functional>
#include <memory>
#include <string>

class DispatchQueue;

// One shared instance (defaultOpener). Thread-safe: all methods.
class OVURLOpener {
public:
    // Opens the address; true when the handler took it. Runs on the work queue.
    using Workspace = std::function<bool(const std::string& url)>;

    OVURLOpener(Workspace workspace, std::shared_ptr<DispatchQueue> workQueue);
    // The desktop's opener ("xdg-open") on the global queue.
    static const std::shared_ptr<OVURLOpener>& defaultOpener();

    // Returns at once; the completion runs later on the callback queue with the outcome. An address that
    // is not https or mailto is not handed to the workspace and answers false.
    void open(const std::string& url, const std::shared_ptr<DispatchQueue>& callbackQueue,
              std::function<void(bool opened)> completion);

    // Whether the address may be opened: an https address with a host, or a mailto address.
    static bool isOpenable(const std::string& url);
    // Runs "xdg-open" with the address as its one argument; true on exit status 0.
    static bool openWithDesktop(const std::string& url);

private:
    // Set once in the constructor.
    const Workspace m_workspace;
    const std::shared_ptr<DispatchQueue> m_workQueue;
};
