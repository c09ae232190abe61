#include "CLI/Output/Prettifier.h"

#include <cstdio>

#include "CLI/Executor/CLICommandError.h"
#include "Common/JSON/JSONTextScanner.h"

namespace {

// nlohmann writes "key": value; the tool's format has a blank on both sides of the colon. Walks the
// serialized text and rewrites only the colons that follow a key, outside strings.
std::string spacedColons(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    JSONTextScanner scanner;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (scanner.isStructure(c) && c == ':' && i + 1 < text.size() && text[i + 1] == ' ')
            out += " :";
        else
            out.push_back(c);
    }
    return out;
}

}  // namespace

Expected<std::string> Prettifier::prettyText(const nlohmann::json& value)
{
    std::string serialized;
    try {
        serialized = value.dump(2, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::type_error& error) {
        if (error.id == 316)  // invalid UTF-8 in a text
            return makeUnexpected(Error{kErrorDomain, unableToDecodeString, "Unable to decode string",
                                        {{Error::kLocalizedDescriptionKey, "Unable to decode string"}}});
        std::string message = std::string("Unable to parse object: ") + error.what();
        return makeUnexpected(Error{kErrorDomain, unableToParseObject, message,
                                    {{Error::kLocalizedDescriptionKey, message}}});
    }
    return spacedColons(serialized);  // the writer never escapes "/"
}

Status Prettifier::print(const nlohmann::json& value)
{
    auto text = prettyText(value);
    if (!text)
        return makeUnexpected(text.error());
    printTextResult(*text);
    return {};
}

void printTextResult(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
