#include "FileSystem/Volume/Validation/DKFilesystemUnwantedItemValidator.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "Common/CloudPath/CloudPath.h"
#include "Platform/FUSE/FuseTypes.h"

namespace {

std::string nameOf(const std::string& path)
{
    return CloudPath::lastComponent(path);
}

// The extension after the last dot of the name; empty for a leading-dot name without another dot.
std::string extensionOf(const std::string& name)
{
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    return name.substr(dot + 1);
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

constexpr std::array kPrefixes{".BAH.", ".hidden", ".localized", "._", ".~", ".smbdelete", "_orv_.", kFuseHiddenPrefix};
constexpr std::array kContainedItems{"~.layout", "~.sketch", ".crdownload", ".tvdownload", ".idlk", "log~", "\r",
                                     ".sparsebundle", ".DS_Store", "Thumbs.db", ".tmp", ".dwl", ".dwl2", ".dat.nosync",
                                     "~.pzfx", "~.kdbx", "~.cdx", ".$$$"};

const char* const kServerItemPattern =
    R"((?:^\.[_~]|word work file)|(?:.*\.(_attribs_|_rights_|_orv_|part|tmp|dwl[12]?|ac\$|sv\$|sas\.b[0-9]{2})$)|(?:(-spotlight|~)$)|(?:^~\$.*\.(docx?|pptx?|xlsm|xlsx)(\s\(deleted\))?$)|(?:^~\$.{1,}\.(SLDPRT|sldlfp|slddrw|sldasm)$)|(?:.*\.~vsdx)|(?:^aa[a-z]{1}[0-9]{5}$)|(?:^atmp[[:alnum:]]{4,8}$)|(?:~\.)|(?:^\.(ds_store|metadata_never_index)$)|(?:^(thumbs.db|powerpoint temp|desktop.ini|autorun.inf|icon\r)$)|(?:^~\$.{1,}\..{1,4}$)|(?:^\._.{0,}))";

constexpr std::array kPathPatterns{
    R"(\.sb-.+-)",
    R"(\(A Document Being Saved By)",
    R"(\.com\.google\.Chrome\.[[:alnum:]]{6}$)",
    R"(\.TemporaryItems(\/|$))",
    R"(\.download)",
    R"(\.psd\d{14,16}$)",
    R"(Adobe Photoshop CC \d{15,}$)",
    R"(TestFile($|\d{3,5}-\d{9,13}$))",
    R"(\.indd(\d{14,15}|\d{4,5}-\d{8,10})$)",
    R"(~[[:alnum:]]{8}-[[:alnum:]]{4}-[[:alnum:]]{4}-[[:alnum:]]{4}-[[:alnum:]]{12}\.prproj$)",
    R"(\.kdbx\.[[:alnum:]]{6}$)",
    R"(TestFile[[:digit:]]{12,14}$)",
    R"(\.mbt\.lock$)",
    R"(\.mbd\.lock$)",
    R"(\.AU\.[[:alnum:]]{5}(\/|$))",
    R"(\.AU\.[[:alnum:]]{5}\.nosync$)",
    R"(\.mproject\/QuickLook\.new\.[[:alnum:]]{8}-[[:alnum:]]{4}-[[:alnum:]]{4}-[[:alnum:]]{4}-[[:alnum:]]{12}(\/|$))",
    R"(\.mproject\/log\.new\.[[:alnum:]]{8}-[[:alnum:]]{4}-[[:alnum:]]{4}-[[:alnum:]]{4}-[[:alnum:]]{12}\.sql$)",
    R"(\.mproject\/~\$opensave\.new\.[[:alnum:]]{8}-[[:alnum:]]{4}-[[:alnum:]]{4}-[[:alnum:]]{4}-[[:alnum:]]{12}\.nosync$)",
    R"(\.mproject\/state\.new\.[[:alnum:]]{8}-[[:alnum:]]{4}-[[:alnum:]]{4}-[[:alnum:]]{4}-[[:alnum:]]{12}\.sql$)",
    R"(\.mproject\/~\$PackageLock\.nosync$)",
    R"(\.TheUnarchiverTemp0(\/|$))",
    R"(\/Adobe Photoshop [[:digit:]]{17,20}$)",
    R"(\.tif\d{12,16}$)",
    R"(ai\d{10,14}.*\.(ai|pdf)$)",
    R"(\/Scr_\d{10}$)",
    R"(\/Tmp__\d{10}$)",
    R"(\/Orig__\d{10}$)",
    R"(\/GeneratedName_\d{10}$)",
    R"(\.pln\.t\.c$)",
    R"(\.bpn$)",
    R"(\/ArtW\d{5,8} Temp$)",
    R"(\/Art\.\.\d{8,10}$)",
    R"(\/XXYYZZ\d{7,9}_Z_$)",
    R"(AdobeFnt\d{0,2}\.lst)",
    R"(\.mb[[:alnum:]]{6}$)",
    R"(\.ma[[:alnum:]]{6}$)",
    R"(\~.skp$)",
    R"(\/Scratch__\d{9,11}$)",
};

bool stops(const std::string& result)
{
    return result.empty();
}

}  // namespace

DKFilesystemUnwantedItemValidator::DKFilesystemUnwantedItemValidator() : m_chain(stops)
{
    m_chain.chain([this](const std::string& path) {
        ++m_evaluations;
        return extensionOf(nameOf(path)) == "tmp" ? std::string() : path;
    });
    m_chain.chain([](const std::string& path) { return nameOf(path).ends_with("~") ? std::string() : path; });
    m_chain.chain([](const std::string& path) {
        std::string name = nameOf(path);
        for (const char* prefix : kPrefixes)
            if (name.starts_with(prefix))
                return std::string();
        return path;
    });
    m_chain.chain([](const std::string& path) {
        std::string name = lowered(nameOf(path));
        for (const char* item : kContainedItems)
            if (name.find(lowered(item)) != std::string::npos)
                return std::string();
        return path;
    });
    auto serverItems = std::make_shared<const std::regex>(kServerItemPattern);
    m_chain.chain([serverItems](const std::string& path) {
        return std::regex_match(nameOf(path), *serverItems) ? std::string() : path;
    });
    auto patterns = std::make_shared<std::vector<std::regex>>();
    for (const char* pattern : kPathPatterns)
        patterns->emplace_back(pattern);
    m_chain.chain([patterns](const std::string& path) {
        for (const auto& pattern : *patterns)
            if (std::regex_search(path, pattern))
                return std::string();
        return path;
    });
}

std::optional<std::string> DKFilesystemUnwantedItemValidator::validatePath(const std::string& path, const std::string& key)
{
    // The empty path stands for "unwanted" inside the chain; it is no item at all.
    if (path.empty())
        return std::nullopt;
    auto result = m_chain.validateObject(path, key);
    if (!result || result->empty())
        return std::nullopt;
    return result;
}

std::shared_ptr<ZDValidatorChain<bool>> DKFilesystemUnwantedItemValidator::inDesignChain()
{
    auto chain = std::make_shared<ZDValidatorChain<bool>>([](const bool& wanted) { return !wanted; });
    auto withSeparators = std::make_shared<const std::regex>(R"(^.*\d{5}$)");
    auto withoutSeparators = std::make_shared<const std::regex>(R"((\d{12,15}|\d{4,5}-\d{8,10})$)");
    chain->chain([withSeparators, withoutSeparators](const std::string& path) {
        std::string name = nameOf(path);
        auto dots = std::count(name.begin(), name.end(), '.');
        auto dashes = std::count(name.begin(), name.end(), '-');
        bool temporary = (dots >= 1 || dashes >= 2) ? std::regex_search(name, *withSeparators)
                                                    : std::regex_search(name, *withoutSeparators);
        return !temporary;
    });
    return chain;
}
