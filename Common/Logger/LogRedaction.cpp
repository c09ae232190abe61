#include "Common/Logger/LogRedaction.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {
constexpr std::array<const char*, 3> kSecretWords = {"token", "password", "authorization"};

std::string lowered(const std::string& text)
{
    std::string out = text;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool isKeyCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

// Masks the value after each "<key containing a secret word><separator>" in the text.
std::string maskValues(const std::string& text)
{
    std::string lower = lowered(text);
    std::string out;
    size_t copied = 0;
    size_t position = 0;
    while (position < text.size()) {
        size_t found = std::string::npos;
        size_t wordLength = 0;
        for (const char* word : kSecretWords) {
            size_t at = lower.find(word, position);
            if (at < found) {
                found = at;
                wordLength = std::char_traits<char>::length(word);
            }
        }
        if (found == std::string::npos)
            break;
        size_t keyEnd = found + wordLength;
        while (keyEnd < text.size() && isKeyCharacter(text[keyEnd]))
            ++keyEnd;
        size_t cursor = keyEnd;
        if (cursor < text.size() && (text[cursor] == '"' || text[cursor] == '\''))
            ++cursor;
        while (cursor < text.size() && text[cursor] == ' ')
            ++cursor;
        if (cursor >= text.size() || (text[cursor] != '=' && text[cursor] != ':')) {
            position = keyEnd;
            continue;
        }
        ++cursor;
        while (cursor < text.size() && text[cursor] == ' ')
            ++cursor;
        char quote = 0;
        if (cursor < text.size() && (text[cursor] == '"' || text[cursor] == '\''))
            quote = text[cursor++];
        size_t valueEnd = cursor;
        bool isHeader = lower.compare(found, 13, "authorization") == 0;
        while (valueEnd < text.size()) {
            char c = text[valueEnd];
            if (quote ? c == quote : (c == '\n' || c == '\r' || c == '&' || c == ',' || c == ';' || c == '}' ||
                                      (!isHeader && c == ' ')))
                break;
            if (quote && c == '\\' && valueEnd + 1 < text.size())
                ++valueEnd;
            ++valueEnd;
        }
        if (valueEnd > cursor) {
            out.append(text, copied, cursor - copied);
            out += LogRedaction::kMask;
            copied = valueEnd;
        }
        position = std::max(valueEnd, keyEnd);
    }
    out.append(text, copied, std::string::npos);
    return out;
}
}

bool LogRedaction::isSecretKey(const std::string& key)
{
    std::string lower = lowered(key);
    return std::any_of(kSecretWords.begin(), kSecretWords.end(),
                       [&](const char* word) { return lower.find(word) != std::string::npos; });
}

nlohmann::json LogRedaction::redactParams(const nlohmann::json& params)
{
    if (params.is_object()) {
        nlohmann::json out = nlohmann::json::object();
        for (auto& [key, value] : params.items())
            out[key] = isSecretKey(key) ? nlohmann::json(kMask) : redactParams(value);
        return out;
    }
    if (params.is_array()) {
        nlohmann::json out = nlohmann::json::array();
        for (auto& value : params)
            out.push_back(redactParams(value));
        return out;
    }
    if (params.is_string())
        return redactText(params.get<std::string>());
    return params;
}

std::string LogRedaction::redactText(const std::string& text)
{
    std::string lower = lowered(text);
    bool mayHoldSecret = std::any_of(kSecretWords.begin(), kSecretWords.end(),
                                     [&](const char* word) { return lower.find(word) != std::string::npos; });
    return mayHoldSecret ? maskValues(text) : text;
}
