#include "Services/RemoteActionService/DKRemoteActionPayload.h"

namespace {
Error refused(std::string reason) { return Error::make(DKRemoteActionPayload::kErrorDomain, -1, std::move(reason)); }

Status checkText(const nlohmann::json& action, const char* key)
{
    if (!action.contains(key) || !action[key].is_string())
        return makeUnexpected(refused(std::string("\"") + key + "\" is not text"));
    const auto& value = action[key].get_ref<const std::string&>();
    if (value.empty() || value.size() > DKRemoteActionPayload::kMaximumTextBytes)
        return makeUnexpected(refused(std::string("\"") + key + "\" is not 1 to 255 bytes long"));
    return {};
}
}  // namespace

bool DKRemoteActionPayload::isKnownActionName(const std::string& name)
{
    return name == "remotewipe" || name == "pullClientLogs" || name == "uploadNetworkStats";
}

Expected<nlohmann::json> DKRemoteActionPayload::parseReply(const std::string& body)
{
    if (body.size() > kMaximumReplyBytes)
        return makeUnexpected(refused("reply is larger than 1 MiB"));
    auto reply = nlohmann::json::parse(body, nullptr, false);
    if (reply.is_discarded() || !reply.is_object())
        return makeUnexpected(refused("reply is not a JSON object"));
    return reply;
}

Status DKRemoteActionPayload::checkEntry(const nlohmann::json& entry)
{
    if (!entry.is_object())
        return makeUnexpected(refused("entry is not an object"));
    if (!entry.contains("deviceAction") || !entry["deviceAction"].is_object())
        return makeUnexpected(refused("\"deviceAction\" is not an object"));
    const auto& action = entry["deviceAction"];
    if (auto status = checkText(action, "actionId"); !status)
        return status;
    if (auto status = checkText(action, "actionName"); !status)
        return status;
    if (!isKnownActionName(action["actionName"].get<std::string>()))
        return makeUnexpected(refused("unknown \"actionName\""));
    return {};
}

Expected<std::vector<nlohmann::json>> DKRemoteActionPayload::entriesOfReply(const nlohmann::json& reply)
{
    std::vector<nlohmann::json> entries;
    if (!reply.is_object() || !reply.contains("payload"))
        return entries;
    const auto& payload = reply["payload"];
    if (!payload.is_array())
        return makeUnexpected(refused("\"payload\" is not an array"));
    if (payload.size() > kMaximumEntries)
        return makeUnexpected(refused("more than 100 entries"));
    for (const auto& entry : payload) {
        if (auto status = checkEntry(entry); !status)
            return makeUnexpected(status.error());
        entries.push_back(entry);
    }
    return entries;
}
