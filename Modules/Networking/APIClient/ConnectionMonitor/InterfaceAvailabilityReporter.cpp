// Interface tables in, availability changes out.
#include "Modules/Networking/APIClient/ConnectionMonitor/InterfaceAvailabilityReporter.h"

#include <optional>

Expected<std::unique_ptr<InterfaceAvailabilityReporter>> InterfaceAvailabilityReporter::start(
    std::shared_ptr<NetworkInterfaceEventSource> source, std::weak_ptr<ConnectionMonitor> monitor)
{
    auto queue = DispatchQueue::createSerial(kQueueLabel);
    // Lives in the handler, which runs only on the serial queue.
    auto lastReported = std::make_shared<std::optional<bool>>();
    // The handler captures no reporter, since none exists yet; the shared lastReported carries its
    // memory from one table to the next.
    auto started = source->start(queue, [monitor, lastReported](const NetworkInterfaceSnapshot& snapshot) {
        bool available = snapshot.hasUsableInterface();
        // An empty optional equals neither true nor false, so the first table is reported even
        // when it shows no usable interface. After that, true, true, false yields two reports.
        if (*lastReported == available)
            return;
        *lastReported = available;
        if (auto target = monitor.lock())
            target->setInterfaceAvailabilityWithState(available);
    });
    // No reporter has been built at this point, so its destructor does not call stop on a source
    // that failed to start.
    if (!started)
        return makeUnexpected(started.error());
    return std::unique_ptr<InterfaceAvailabilityReporter>(new InterfaceAvailabilityReporter(std::move(source)));
}

InterfaceAvailabilityReporter::InterfaceAvailabilityReporter(std::shared_ptr<NetworkInterfaceEventSource> source)
    : m_source(std::move(source))
{
}

InterfaceAvailabilityReporter::~InterfaceAvailabilityReporter()
{
    m_source->stop();
}
