// Reading a line-based configuration file.
#include "Components/InitialSetup/OVConfigData.h"

#include <algorithm>
#include <cctype>

#include "Common/Logger/Logger.h"
#include "Common/Unicode/Unicode.h"
#include "Platform/FileSystem/AtomicFile.h"

namespace {

// Turns configuration text into an ordered list of sections with their key-value items. The text
// arrives through read, which loads and checks a file, or through parseText, and both leave it in
// configText for parse. There parseLineText classifies one line at a time, and parse gathers the
// key-value items under the latest header. Since parse works only from configText, the text has to
// be stored before the call, and a second call replaces the sections instead of adding to them.
std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }

constexpr const char* kTrimmed = " \t\r\n";

std::string trim(const std::string& text, const char* characters = kTrimmed)
{
    auto start = text.find_first_not_of(characters);
    // Empty or all-blank text has no start; passing npos on to substr would throw
    // std::out_of_range.
    if (start == std::string::npos)
        return {};
    auto end = text.find_last_not_of(characters);
    // For " a b\r" start is 1 and end is 3, so three characters remain, "a b"; blanks inside are
    // kept.
    return text.substr(start, end - start + 1);
}

std::string lowercasedASCII(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // non-ASCII bytes become where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

OVConfigDataItem OVConfigDataItem::parseLineText(const std::string& line)
{
    OVConfigDataItem item;
    auto stripped = trim(line);
    if (stripped.empty()) {
        item.type = Type::empty;
    } else if (stripped.front() == '#') {
        item.type = Type::comment;
    } else if (stripped.front() == '[') {
        item.type = Type::section;
        // Brackets go first, then the blanks they enclosed: "[ drive1 ]" becomes " drive1 " and
        // then "drive1".
        item.sectionId = trim(trim(stripped, "[]"));
    } else {
        item.type = Type::keyValue;
        auto equals = std::count(stripped.begin(), stripped.end(), '=');
        if (equals == 1) {
            auto at = stripped.find('=');
            item.key = trim(stripped.substr(0, at));
            // With "key=" the position at + 1 equals the length, which substr accepts, so the
            // value is empty text.
            item.value = trim(stripped.substr(at + 1));
        } else {
            item.key = stripped;  // no "=" or several: the whole line is the key and matches no field
        }
    }
    return item;
}

bool OVConfigDataItem::valueAsBool() const
{
    auto lowered = lowercasedASCII(value);
    return lowered == "yes" || lowered == "true" || lowered == "1" || lowered == "enable" || lowered == "enabled";
}

std::string OVConfigDataItem::description() const
{
    // Indexed by the numeric value of Type, so the names must keep the enum's order: section is 2
    // and gives "SECTION".
    static const char* names[] = {"UNKNOWN", "COMMENT", "SECTION", "EMPTY", "KEYVALUE"};
    std::string typeText = names[static_cast<int>(type)];
    if (type == Type::section)
        return "[" + typeText + "] " + sectionId;
    if (type == Type::keyValue)
        return "[" + typeText + "] " + key + ": " + (key == "proxyPassword" ? std::string() : value);
    return "[" + typeText + "]";
}

OVConfigData OVConfigData::readFile(const std::filesystem::path& path)
{
    OVConfigData data;
    data.read(path);
    return data;
}

OVConfigData OVConfigData::parseText(std::string text)
{
    OVConfigData data;
    data.configText = std::move(text);
    data.parse();
    return data;
}

void OVConfigData::read(const std::filesystem::path& path)
{
    logger()->debug("[OVConfigData] Reading config data", {{"path", path.string()}});
    auto text = readWholeFile(path);
    if (text && !Unicode::isValidUTF8(*text))
        text = makeUnexpected(Error::make("com.orvane.initialSetup", 1, "the setup file is not UTF-8 text"));
    if (!text) {
        error = text.error();
        configText.reset();
        logger()->warning("[OVConfigData] Reading config data failed", {{"path", path.string()}, {"error", error->description()}});
        sections.clear();
        return;
    }
    configText = std::move(*text);
    parse();
}

void OVConfigData::parse()
{
    sections.clear();
    if (!configText || configText->empty()) {
        logger()->debug("[OVConfigData] parsing config data empty", {});
        return;
    }
    std::optional<OVConfigDataSection> current;
    std::size_t start = 0;
    const auto& all = *configText;
    // A last line without a newline sets end to the size, so start becomes size + 1 and the loop
    // stops. Text ending in a newline gives one more, empty line, which is dropped.
    while (start <= all.size()) {
        auto end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        auto item = OVConfigDataItem::parseLineText(all.substr(start, end - start));
        start = end + 1;
        if (item.type == OVConfigDataItem::Type::section) {
            if (current)
                sections.push_back(std::move(*current));
            current = OVConfigDataSection{item.sectionId, {}};
        } else if (item.type == OVConfigDataItem::Type::keyValue && current) {
            current->dataItems.push_back(std::move(item));
        }
    }
    // A section is stored only when the next header arrives, so the last one is still pending
    // here.
    if (current)
        sections.push_back(std::move(*current));
    nlohmann::json described = nlohmann::json::array();
    for (const auto& section : sections) {
        nlohmann::json items = nlohmann::json::array();
        for (const auto& item : section.dataItems)
            items.push_back(item.description());
        described.push_back({{"sectionId", section.sectionId}, {"dataItems", items}});
    }
    logger()->debug("[OVConfigData] parsed", {{"sections", described}});
}
