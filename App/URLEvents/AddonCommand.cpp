/*
 * Checks the whole shape of the JSON before reading any of it, so that malformed input comes back
 * as an invalidCommand error and not as an exception. Whether the path and address are acceptable
 * is left to the caller: empty texts pass, and extra keys are ignored.
 */
#include "App/URLEvents/AddonCommand.h"

#include "App/URLEvents/URLSchemeHandler.h"

namespace {
Error decodingError(const std::string& what)
{
    return URLSchemeHandlerError::make(URLSchemeHandlerError::invalidCommand, "Invalid add-on command: " + what);
}
}  // namespace

Expected<AddonCommand> AddonCommand::decode(const nlohmann::json& json)
{
    if (!json.is_object())
        return makeUnexpected(decodingError("not an object"));
    // The later reads depend on this loop: get would throw on a value that is not text.
    for (const char* key : {"cmd", "path", "url"}) {
        auto found = json.find(key);
        if (found == json.end() || !found->is_string())
            return makeUnexpected(decodingError(std::string("no text \"") + key + "\""));
    }
    AddonCommand command;
    // The match is exact and case-sensitive, so "Ident" is refused as unknown.
    auto type = json["cmd"].get<std::string>();
    if (type == "ident")
        command.cmd = AddonCommandType::identification;
    else if (type == "startcollab")
        command.cmd = AddonCommandType::startCollaboration;
    else
        return makeUnexpected(decodingError("unknown \"cmd\""));
    command.path = json["path"].get<std::string>();
    command.url = json["url"].get<std::string>();
    return command;
}
