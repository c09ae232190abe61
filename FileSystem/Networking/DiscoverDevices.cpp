/*
 * Asks a backend which appliances it knows for this machine's IP addresses and turns the JSON
 * answer into VortiqDevice records. perform() builds the request from clientIPs(). On success the
 * records go two ways: to the observer on the global queue, and to the completion directly in the
 * backend's callback. On failure only the completion is told. The callbacks capture copies and not
 * `this`, so they do not depend on the object's lifetime.
 */
#include "FileSystem/Networking/DiscoverDevices.h"

#include "Common/Logger/GeneralActionsLogger.h"
#include "Common/Logger/Logger.h"
#include "FileSystem/Networking/VortiqDiscoveryRequest.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

bool isLoopbackOrLinkLocal(const IPAddress& address)
{
    const auto& b = address.bytes;
    if (b.size() == 4)
        return b[0] == 127 || (b[0] == 169 && b[1] == 254);
    if (b.size() == 16) {
        // The IPv6 loopback ::1 is fifteen zero bytes followed by a one, so all of them have to be
        // looked at.
        bool loopback = b[15] == 1;
        for (int k = 0; k < 15; ++k)
            loopback = loopback && b[k] == 0;
        // Link-local is fe80::/10. The mask keeps the top two bits of the second byte: 0xbf gives
        // 0x80 and matches, 0xc0 stays 0xc0 and does not.
        return loopback || (b[0] == 0xfe && (b[1] & 0xc0) == 0x80);
    }
    return false;
}

}  // namespace

DiscoverDevices::DiscoverDevices(std::shared_ptr<ConfiguredBackendService> backend, std::shared_ptr<Logger> logger,
                                 std::weak_ptr<DevicesObserver> observer,
                                 std::shared_ptr<NetworkAdaptersProviderProtocol> adapters)
    : m_backend(std::move(backend)), m_logger(std::move(logger)), m_observer(std::move(observer)),
      m_adapters(std::move(adapters))
{
}

std::vector<std::string> DiscoverDevices::clientIPs() const
{
    std::vector<std::string> texts;
    // Loopback and link-local addresses mean nothing beyond this machine or its link. If no others
    // exist, the list is empty and perform() still sends the request.
    for (const auto& adapter : m_adapters->fetchNetworkAdapters())
        if (!isLoopbackOrLinkLocal(adapter.ip))
            texts.push_back(adapter.ip.text);
    return texts;
}

void DiscoverDevices::perform(Completion completion) const
{
    if (m_logger)
        m_logger->info("Fetching services...");
    auto request = std::make_shared<VortiqDiscoveryRequest>(clientIPs());
    // Success and failure each need the completion, so it is shared and not moved into one of
    // them.
    auto shared = std::make_shared<Completion>(std::move(completion));
    m_backend->jsonMetadata(
        request,
        [logger = m_logger, observer = m_observer, shared](nlohmann::json dictionary, ResponsePtr) {
            std::vector<VortiqDevice> devices;
            // A missing "payload", or one that is not an array, gives an empty list and still
            // counts as success. Entries that fromJson() rejects are skipped: three entries with
            // one rejected give two devices.
            if (auto payload = dictionary.find("payload"); payload != dictionary.end() && payload->is_array())
                for (const auto& entry : *payload)
                    if (auto device = VortiqDevice::fromJson(entry))
                        devices.push_back(std::move(*device));
            // The closure copies the devices, because the list is moved into the completion below.
            // The observer is locked only at delivery and skipped if it is gone. Whether it or the
            // completion runs first is not fixed.
            DispatchQueue::global()->async([observer, devices] {
                if (auto strong = observer.lock())
                    strong->didDiscover(devices);
            });
            if (logger) {
                auto list = nlohmann::json::array();
                for (const auto& device : devices)
                    list.push_back(device.urlText() + ":" + device.deviceId());
                logger->info("Discovered devices: ", {{"devices", list}});
            }
            // The size has to be read before the move that follows. Both 0 and 1 use the singular
            // word.
            GeneralActionsLogger::app("Vortiq Discovery got " + std::to_string(devices.size()) + " potential " +
                                      (devices.size() < 2 ? "device" : "devices") + " from a cloud");
            (*shared)(std::move(devices));
        },
        [logger = m_logger, shared](BackendError error, ResponsePtr) {
            if (logger)
                logger->warning("Fetching new devices failed", {{"error", error.description()}});
            (*shared)(std::unexpected(error.toError()));
        });
}
