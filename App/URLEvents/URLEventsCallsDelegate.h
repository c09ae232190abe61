// The IPC call through which a second start of the application hands its URL to the running one:
// "urlevents_open_url" with {"secretURL": the URL}. The parameter's name keeps the URL out of the IPC
// call log, since a single-sign-on return carries its code in the query. The URL is handed to the listener
// on the main queue; the reply only says that it was taken.
#pragma once

#include <memory>

#include "App/URLEvents/URLEventsListener.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerDelegate.h"
#include "Platform/Dispatch/DispatchQueue.h"

// Owner: the application delegate (registered with the calls dispatcher for kPrefix). Queue: the server's
// callbacks queue; the listener is reached on the given queue and is held weakly.
class URLEventsCallsDelegate final : public OrvaneDriveServerDelegate {
public:
    static constexpr const char* kPrefix = "urlevents";
    static constexpr const char* kOpenURLMethod = "urlevents_open_url";
    static constexpr const char* kURLKey = "secretURL";

    URLEventsCallsDelegate(std::weak_ptr<URLEventsListener> listener, DispatchQueuePtr queue);

    // kOpenURLMethod with a text kURLKey: {"status": "accepted"}; anything else: an error.
    std::optional<nlohmann::json> didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                 std::optional<Error>& error) override;

private:
    // Set once in the constructor.
    const std::weak_ptr<URLEventsListener> m_listener;
    const DispatchQueuePtr m_queue;
};
