/*
 * Turns notification frames into objects and back, each a JSON document with "name" and "params".
 * The transport reads frames through the function from notificationClass and writes them through
 * rawData. Name and params are set at construction, and equality, hash and description are
 * computed from them.
 */
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"

#include <cstdio>
#include <functional>

#include "Common/IPC/Transport/JSONRPC/DKIPCTransportError.h"
#include "Common/IPC/Transport/JSONRPC/IPCJSONDocument.h"

std::shared_ptr<DKIPCTransportGenericNotification> DKIPCTransportGenericNotification::notificationWithName(
    std::string name, nlohmann::json params)
{
    return std::make_shared<DKIPCTransportGenericNotification>(std::move(name), std::move(params));
}

DKIPCTransportGenericNotification::DKIPCTransportGenericNotification(std::optional<std::string> name,
                                                                     nlohmann::json params)
    : m_name(std::move(name)), m_params(std::move(params))
{
}

Expected<DKIPCTransportNotificationList> DKIPCTransportGenericNotification::deserializeNotificationWithRawData(
    std::string_view rawData)
{
    auto document = IPCJSONDocument::parse(rawData);
    if (!document)
        return makeUnexpected(Error::make("NSCocoaErrorDomain", 3840, "The data couldn't be read because it isn't "
                                                                      "in the correct format."));
    DKIPCTransportNotificationList list;
    // An array is readable but yields an empty list, which is a success and not an error.
    if (document->is_array())
        return list;
    // A missing or non-text name does not reject the frame; the notification is built without a
    // name.
    std::optional<std::string> name;
    if (auto it = document->find("name"); it != document->end() && it->is_string())
        name = it->get<std::string>();
    nlohmann::json params = document->contains("params") ? (*document)["params"] : nlohmann::json();
    list.push_back(std::make_shared<DKIPCTransportGenericNotification>(std::move(name), std::move(params)));
    return list;
}

DKIPCTransportNotificationClass DKIPCTransportGenericNotification::notificationClass()
{
    return [](std::string_view rawData) { return deserializeNotificationWithRawData(rawData); };
}

Expected<std::string> DKIPCTransportGenericNotification::rawData() const
{
    // Null params are written as {}, so a notification without params reads back with an empty
    // object and no longer equals the one that was sent. A missing name is written as null.
    nlohmann::json document = {{"name", m_name ? nlohmann::json(*m_name) : nlohmann::json()},
                               {"params", m_params.is_null() ? nlohmann::json::object() : m_params}};
    // A failed write is reported with the layer's general error; the writer's own cause is not
    // passed on.
    auto bytes = IPCJSONDocument::write(document);
    if (!bytes)
        return makeUnexpected(DKIPCTransportError::errorWithDeserializationError());
    return *bytes;
}

bool DKIPCTransportGenericNotification::isEqualToNotification(const DKIPCTransportGenericNotification& other) const
{
    if (this == &other)
        return true;
    return m_name == other.m_name && m_params == other.m_params;
}

bool DKIPCTransportGenericNotification::isEqual(const DKIPCTransportNotificationProtocol* other) const
{
    if (!other)
        return false;
    auto* same = dynamic_cast<const DKIPCTransportGenericNotification*>(other);
    // The exact types must match, so an object of a derived class never equals one of this class,
    // whichever side is asked.
    if (!same || typeid(*other) != typeid(*this))
        return false;
    return isEqualToNotification(*same);
}

uint64_t DKIPCTransportGenericNotification::hash() const
{
    // A missing name and null params each count as 0. With a name hash of 2 and a params hash of 5
    // the result is 2 * 31 + 5 = 67; larger values wrap around, as unsigned arithmetic allows.
    uint64_t nameHash = m_name ? std::hash<std::string>{}(*m_name) : 0;
    uint64_t paramsHash = m_params.is_null() ? 0 : std::hash<nlohmann::json>{}(m_params);
    return nameHash * 31u + paramsHash;
}

std::string DKIPCTransportGenericNotification::description() const
{
    // The address tells apart two notifications with equal content in a log.
    char address[32];
    std::snprintf(address, sizeof(address), "%p", static_cast<const void*>(this));
    return std::string("<DKIPCTransportGenericNotification: [") + address + "]self.name=" + m_name.value_or("(null)") +
           ", self.params=" + m_params.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ">";
}
