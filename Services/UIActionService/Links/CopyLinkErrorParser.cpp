/*
 * Decodes a refusal body strictly, then reduces it to one reason. payloadFromParams checks the
 * whole body before it hands out a parser, so the const methods work on data of known shape. code
 * picks a single error code from that data, and validateWithIsDirectory maps the code to an error
 * of CopyLinkLocalizedErrorFactory.
 */
#include "Services/UIActionService/Links/CopyLinkErrorParser.h"

#include "Services/UIActionService/Links/CopyLinkLocalizedErrorFactory.h"

namespace {

Error decodingError(const std::string& message)
{
    return Error::make(CopyLinkErrorParser::kErrorDomain, -1, message);
}

Expected<std::vector<CopyLinkErrorParser::ErrorObject>> errorObjects(const nlohmann::json& list)
{
    // A null list for an input field fails here, while a null "errors" or "inputErrors" is
    // filtered out by the caller and counts as absent.
    if (!list.is_array())
        return makeUnexpected(decodingError("An error list is not an array"));
    std::vector<CopyLinkErrorParser::ErrorObject> objects;
    for (const auto& element : list) {
        if (!element.is_object())
            return makeUnexpected(decodingError("An error is not an object"));
        CopyLinkErrorParser::ErrorObject object;
        for (const auto& [key, value] : element.items()) {
            // One number or null among the members rejects the entire body, even when its "code"
            // is readable.
            if (!value.is_string())
                return makeUnexpected(decodingError("An error member is not a text: " + key));
            object[key] = value.get<std::string>();
        }
        objects.push_back(std::move(object));
    }
    return objects;
}

}  // namespace

Expected<CopyLinkErrorParser> CopyLinkErrorParser::payloadFromParams(const nlohmann::json& params)
{
    if (!params.is_object())
        return makeUnexpected(decodingError("The error body is not an object"));
    CopyLinkErrorParser parser;
    if (auto errors = params.find("errors"); errors != params.end() && !errors->is_null()) {
        auto objects = errorObjects(*errors);
        if (!objects)
            return makeUnexpected(objects.error());
        parser.m_errors = std::move(*objects);
    }
    if (auto inputErrors = params.find("inputErrors"); inputErrors != params.end() && !inputErrors->is_null()) {
        if (!inputErrors->is_object())
            return makeUnexpected(decodingError("inputErrors is not an object"));
        std::map<std::string, std::vector<ErrorObject>> fields;
        for (const auto& [field, list] : inputErrors->items()) {
            auto objects = errorObjects(list);
            if (!objects)
                return makeUnexpected(objects.error());
            fields[field] = std::move(*objects);
        }
        parser.m_inputErrors = std::move(fields);
    }
    return parser;
}

std::optional<std::string> CopyLinkErrorParser::code() const
{
    // Only the first general error is looked at. If it has no "code", the search moves on to the
    // input errors, not to the second general error.
    if (m_errors && !m_errors->empty()) {
        const auto& first = m_errors->front();
        if (auto found = first.find("code"); found != first.end())
            return found->second;
    }
    if (m_inputErrors && !m_inputErrors->empty()) {
        // The map is sorted by field name, so "first" means alphabetical, not the order sent: with
        // "type" and "path" the list of "path" is used. If that list is empty, the other fields
        // are not tried.
        const auto& list = m_inputErrors->begin()->second;
        if (!list.empty())
            if (auto found = list.front().find("code"); found != list.front().end())
                return found->second;
    }
    return std::nullopt;
}

std::optional<Error> CopyLinkErrorParser::validateWithIsDirectory(bool isDirectory) const
{
    auto found = code();
    if (!found)
        return std::nullopt;
    // These three codes share one reason; the wording follows isDirectory, not the code, even
    // where the code itself names files or folders.
    if (*found == "LINKS_NOACCESSTYPEALLOWED" || *found == "LINKSETTING_USERCANNOTCREATEFOLDERLINKS" ||
        *found == "LINKSETTING_USERCANNOTCREATEFILELINKS")
        return CopyLinkLocalizedErrorFactory::localizedErrorLinkSharingDisabled(isDirectory);
    if (*found == "INSUFFICIENT_PERMISSION_ON_FILE")
        return CopyLinkLocalizedErrorFactory::localizedErrorLinkInsufficientPermission(isDirectory);
    // An unknown code gives the same result as a body without one, so a caller that must tell them
    // apart has to ask code().
    return std::nullopt;
}
