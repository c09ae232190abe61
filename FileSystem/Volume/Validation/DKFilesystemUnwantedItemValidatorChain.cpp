#include "FileSystem/Volume/Validation/DKFilesystemUnwantedItemValidatorChain.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <regex>
#include <utility>

#include "Common/CloudPath/CloudPath.h"

namespace {

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

const char* const DKFilesystemUnwantedItemValidatorChain::kServerItemPattern =
    R"((?:^\.[_~]|word work file)|(?:.*\.(_attribs_|_rights_|_orv_|part|tmp|dwl[12]?|ac\$|sv\$|sas\.b[0-9]{2})$)|(?:(-spotlight|~)$)|(?:^~\$.*\.(docx?|pptx?|xlsm|xlsx)(\s\(deleted\))?$)|(?:^~\$.{1,}\.(SLDPRT|sldlfp|slddrw|sldasm)$)|(?:.*\.~vsdx)|(?:^aa[a-z]{1}[0-9]{5}$)|(?:^atmp[[:alnum:]]{4,8}$)|(?:~\.)|(?:^\.(ds_store|metadata_never_index)$)|(?:^(thumbs.db|powerpoint temp|desktop.ini|autorun.inf|icon\r)$)|(?:^~\$.{1,}\..{1,4}$)|(?:^\._.{0,}))";

namespace {

bool stops(const std::string& result)
{
    return result.empty();
}

}  // namespace

DKFilesystemUnwantedItemValidatorChain::DKFilesystemUnwantedItemValidatorChain() : ZDValidatorChain<std::string>(stops) {}

void DKFilesystemUnwantedItemValidatorChain::addExtensionFileValidator(const std::string& extension)
{
    chain([extension](const std::string& path) {
        return CloudPath::pathExtension(path) == extension ? std::string() : path;
    });
}

void DKFilesystemUnwantedItemValidatorChain::addHasSufixValidator(const std::string& suffix)
{
    chain([suffix](const std::string& path) {
        return CloudPath::lastComponent(path).ends_with(suffix) ? std::string() : path;
    });
}

void DKFilesystemUnwantedItemValidatorChain::addHasPrefixesValidator(std::vector<std::string> prefixes)
{
    chain([prefixes = std::move(prefixes)](const std::string& path) {
        std::string name = CloudPath::lastComponent(path);
        for (const auto& prefix : prefixes)
            if (name.starts_with(prefix))
                return std::string();
        return path;
    });
}

void DKFilesystemUnwantedItemValidatorChain::addUnwantedItemsValidator(std::vector<std::string> items)
{
    for (auto& item : items)
        item = lowered(item);
    chain([items = std::move(items)](const std::string& path) {
        std::string name = lowered(CloudPath::lastComponent(path));
        for (const auto& item : items)
            if (name.find(item) != std::string::npos)
                return std::string();
        return path;
    });
}

void DKFilesystemUnwantedItemValidatorChain::addUnwantedServerItemValidator()
{
    auto serverItems = std::make_shared<const std::regex>(kServerItemPattern);
    chain([serverItems](const std::string& path) {
        std::string name = CloudPath::lastComponent(path);
        // The match costs far more than the test (every new path of a burst of writes is checked).
        if (!mayBeServerItem(name))
            return path;
        return std::regex_match(name, *serverItems) ? std::string() : path;
    });
}

bool DKFilesystemUnwantedItemValidatorChain::mayBeServerItem(std::string_view name)
{
    // The pattern's alternatives, each matching the whole name: "._", ".~", ".ds_store",
    // ".metadata_never_index" and "._..." begin with a dot; "~", "~.", and the "~$..." owner files with a
    // tilde; the others begin with one of these texts, or end with one of the extensions below.
    constexpr std::string_view kPrefixes[] = {"aa",     "atmp", "autorun",         "thumbs",         "desktop",
                                              "icon",   "powerpoint temp", "word work file", "-spotlight"};
    constexpr std::string_view kSuffixes[] = {"._attribs_", "._rights_", "._orv_", ".part", ".tmp", ".dwl",
                                              ".dwl1",      ".dwl2",     ".ac$",   ".sv$",  ".~vsdx"};
    constexpr std::string_view kNumberedSuffix = ".sas.b";  // followed by two digits
    if (name.starts_with('.') || name.starts_with('~'))
        return true;
    for (auto prefix : kPrefixes)
        if (name.starts_with(prefix))
            return true;
    for (auto suffix : kSuffixes)
        if (name.ends_with(suffix))
            return true;
    return name.size() >= kNumberedSuffix.size() + 2 &&
           name.substr(name.size() - kNumberedSuffix.size() - 2, kNumberedSuffix.size()) == kNumberedSuffix;
}

void DKFilesystemUnwantedItemValidatorChain::addUnwantedItemRegexValidator(const std::vector<std::string>& patterns)
{
    // Each pattern with the text its matches begin with: a search runs only on a path that holds it (a
    // walk of a large folder checks every new path against every pattern).
    auto compiled = std::make_shared<std::vector<std::pair<std::string, std::regex>>>();
    for (const auto& pattern : patterns)
        compiled->emplace_back(leadingLiteral(pattern), std::regex(pattern));
    chain([compiled](const std::string& path) {
        for (const auto& [literal, pattern] : *compiled) {
            if (!literal.empty() && path.find(literal) == std::string::npos)
                continue;
            if (std::regex_search(path, pattern))
                return std::string();
        }
        return path;
    });
}

std::string DKFilesystemUnwantedItemValidatorChain::leadingLiteral(std::string_view pattern)
{
    const std::size_t size = pattern.size();
    // An alternative at the top level: a match may begin with either side.
    int depth = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = pattern[i];
        if (c == '\\') {
            ++i;
        } else if (c == '[') {
            // Skip the class: a leading "^" or "]", escapes and "[:name:]" inside it.
            ++i;
            if (i < size && pattern[i] == '^')
                ++i;
            if (i < size && pattern[i] == ']')
                ++i;
            for (; i < size && pattern[i] != ']'; ++i) {
                if (pattern[i] == '\\') {
                    ++i;
                } else if (pattern[i] == '[' && i + 1 < size && pattern[i + 1] == ':') {
                    auto end = pattern.find(":]", i + 2);
                    if (end == std::string_view::npos)
                        return {};
                    i = end + 1;
                }
            }
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == '|' && depth == 0) {
            return {};
        }
    }
    std::string literal;
    std::size_t i = pattern.starts_with('^') ? 1 : 0;
    while (i < size) {
        char atom = pattern[i];
        std::size_t next = i + 1;
        if (atom == '\\') {
            if (next >= size || std::isalnum(static_cast<unsigned char>(pattern[next])))
                break;  // \d, \w, \s, \b, a back-reference, ...: no one character
            atom = pattern[next];
            next += 1;
        } else if (std::strchr("[](){}.*+?|^$", atom)) {
            break;
        }
        if (next < size && std::strchr("*+?{", pattern[next]))
            break;  // the character may be missing or repeated
        literal.push_back(atom);
        i = next;
    }
    return literal;
}

void DKFilesystemUnwantedItemValidatorChain::addHasNameValidator(const std::string& name)
{
    chain([name](const std::string& path) { return CloudPath::lastComponent(path) == name ? std::string() : path; });
}

void DKFilesystemUnwantedItemValidatorChain::addComponentStartingWithValidator(const std::string& prefix)
{
    chain([prefix](const std::string& path) {
        for (const auto& component : CloudPath::components(path))
            if (component.starts_with(prefix))
                return std::string();
        return path;
    });
}

std::shared_ptr<ZDValidatorChain<bool>> DKFilesystemUnwantedItemValidatorChain::unwantedInDesignRegexChain()
{
    auto chain = std::make_shared<ZDValidatorChain<bool>>([](const bool& wanted) { return !wanted; });
    // Compiled once (and kept to the very end, for moves still checked then): a chain is made for every
    // move, and compiling the two took longer than the rest of a rename of a file (a program saving
    // through a temporary name).
    static const std::regex& withSeparators = *new std::regex(R"(^.*\d{5}$)");
    static const std::regex& withoutSeparators = *new std::regex(R"((\d{12,15}|\d{4,5}-\d{8,10})$)");
    chain->chain([](const std::string& path) {
        std::string name = CloudPath::lastComponent(path);
        auto dots = std::count(name.begin(), name.end(), '.');
        auto dashes = std::count(name.begin(), name.end(), '-');
        bool temporary = (dots >= 1 || dashes >= 2) ? std::regex_search(name, withSeparators)
                                                    : std::regex_search(name, withoutSeparators);
        return !temporary;
    });
    return chain;
}
