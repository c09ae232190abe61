/*
 * Narrows a file down to a web address in stages, each returning its own error at once: the read,
 * the JSON syntax, the object, its "url" string, the URL's form and last the scheme. The address
 * is returned as the file spells it.
 */
#include "Components/OpenFileManager/Handlers/GSuiteFileParser.h"

#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/Network/URLParts.h"

Error GSuiteFileParser::error(Code code)
{
    switch (code) {
    case Code::incorrectFileFormat: return Error::make(kErrorDomain, int(code), "Incorrect file format. File should contain json");
    case Code::incorrectURLFormat: return Error::make(kErrorDomain, int(code), "Incorrect URL format.");
    case Code::missingURL: return Error::make(kErrorDomain, int(code), "Url field is missing");
    case Code::incorrectURLScheme: return Error::make(kErrorDomain, int(code), "Not using https scheme");
    }
    return Error::make(kErrorDomain, int(code), "");
}

Expected<std::string> GSuiteFileParser::parse(const std::filesystem::path& file) const
{
    auto contents = readWholeFile(file);
    if (!contents)
        return makeUnexpected(contents.error());
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(*contents);
    } catch (const nlohmann::json::exception& exception) {
        return makeUnexpected(Error::make("com.orvane.json", exception.id, exception.what()));
    }
    // Valid JSON can also be an array or a bare value: a file holding [1] parses but stops here.
    if (!document.is_object())
        return makeUnexpected(error(Code::incorrectFileFormat));
    auto url = document.find("url");
    // A null or numeric "url" counts as missing; get<std::string>() would throw on it, outside the
    // try block.
    if (url == document.end() || !url->is_string())
        return makeUnexpected(error(Code::missingURL));
    auto text = url->get<std::string>();
    if (!URLParts::parse(text))
        return makeUnexpected(error(Code::incorrectURLFormat));
    auto colon = text.find(':');
    if (colon == std::string::npos || text.substr(0, colon) != "https")
        return makeUnexpected(error(Code::incorrectURLScheme));
    return text;
}
