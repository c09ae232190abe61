// A real ZeroMQ client of the application's IPC server for tests: calls wait for their answer with a
// bounded time-out, and notifications are collected so a test can wait for one by name.
#pragma once

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClientFactory.h"
#include "Common/IPC/Transport/DKIPCTransportConfiguration.h"

class SyncIPCClient : public OrvaneDriveClientDelegate, public std::enable_shared_from_this<SyncIPCClient> {
public:
    static constexpr auto kTimeout = std::chrono::seconds(15);

    // Value type: a reply, or the failure of the call (the refused reply document is its user info).
    struct Answer {
        bool succeeded = false;
        nlohmann::json document;  // the result, or the failure's user info
        std::string failureMessage;
    };

    static std::shared_ptr<SyncIPCClient> connect(const std::string& api, const std::string& notify)
    {
        auto configuration = DKIPCTransportConfiguration::configuration(api, notify, DKIPCTransportConfiguration::client);
        configuration.receiveTimeout = std::chrono::seconds(10);
        auto client = std::shared_ptr<SyncIPCClient>(new SyncIPCClient());
        client->m_client = OrvaneDriveClientFactory::clientWithTransportConfiguration(configuration);
        client->m_client->setDelegate(client);
        if (!client->m_client->connect())
            return nullptr;
        return client;
    }

    ~SyncIPCClient() override
    {
        if (m_client)
            m_client->close();
    }

    std::optional<Answer> call(const std::string& method, const nlohmann::json& params = nlohmann::json::object())
    {
        auto promise = std::make_shared<std::promise<Answer>>();
        auto future = promise->get_future();
        m_client->callMethod(
            method, params, [promise](const nlohmann::json& result) { promise->set_value({true, result, {}}); },
            [promise](const Error& error) { promise->set_value({false, error.userInfo, error.message}); });
        if (future.wait_for(kTimeout) != std::future_status::ready)
            return std::nullopt;
        return future.get();
    }

    // Waits for a notification of that name whose params satisfy the predicate (already received or coming).
    template <typename Predicate>
    std::optional<nlohmann::json> waitForNotification(const std::string& name, Predicate predicate,
                                                      std::chrono::milliseconds timeout = kTimeout)
    {
        std::unique_lock lock(m_mutex);
        std::optional<nlohmann::json> found;
        m_changed.wait_for(lock, timeout, [&] {
            for (const auto& [receivedName, params] : m_notifications) {
                if (receivedName == name && predicate(params)) {
                    found = params;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    std::size_t notificationCount(const std::string& name) const
    {
        std::lock_guard lock(m_mutex);
        std::size_t count = 0;
        for (const auto& entry : m_notifications)
            count += entry.first == name ? 1 : 0;
        return count;
    }

    void orvaneDriveClientDidReceiveNotification(OrvaneDriveClient&,
                                                 const std::shared_ptr<DKIPCTransportNotificationProtocol>& notification) override
    {
        std::lock_guard lock(m_mutex);
        m_notifications.emplace_back(notification->name().value_or(""), notification->params());
        m_changed.notify_all();
    }

private:
    SyncIPCClient() = default;

    std::shared_ptr<OrvaneDriveClient> m_client;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::pair<std::string, nlohmann::json>> m_notifications;
};
