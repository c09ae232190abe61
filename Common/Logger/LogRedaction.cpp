#include "Common/Logger/LogRedaction.h"

#include <algorithm>
#include <cctype>

namespace {
// Deeper documents are masked whole: the walk is recursive, and no message of ours nests this deep.
constexpr int kMaximumDepth = 300;

// Names in query and form items may be percent-encoded and nested ("a%5Bb%5D", "auth[token]").
bool isKeyCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == '%' ||
           c == '[' || c == ']';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool isQuote(char c) { return c == '"' || c == '\''; }

// Percent-decoded, lower-cased, without "_", "-", ".", blanks and brackets.
std::string normalizedKey(std::string_view key)
{
    std::string out;
    out.reserve(key.size());
    for (size_t i = 0; i < key.size(); ++i) {
        char c = key[i];
        if (c == '%' && i + 2 < key.size() && hexValue(key[i + 1]) >= 0 && hexValue(key[i + 2]) >= 0) {
            c = static_cast<char>(hexValue(key[i + 1]) * 16 + hexValue(key[i + 2]));
            i += 2;
        }
        if (c != '_' && c != '-' && c != '.' && c != ' ' && c != '[' && c != ']')
            out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

// Header values run to the end of their line ("Authorization: Bearer x", "Cookie: a=b; c=d").
bool valueRunsToLineEnd(std::string_view key)
{
    std::string normalized = normalizedKey(key);
    return normalized.find("authorization") != std::string::npos || normalized.find("cookie") != std::string::npos;
}

bool endsUnquotedValue(char c, bool toLineEnd)
{
    if (c == '\n' || c == '\r' || isQuote(c))
        return true;
    return !toLineEnd && (c == '&' || c == ',' || c == ';' || c == '}' || c == ']' || c == ' ' || c == '#');
}

// One character of the text: a percent-encoded byte ("%3A") counts as the character it stands for, so
// that encoded query items and form items are read like plain ones.
struct Unit {
    char character;
    size_t width;
};

Unit unitAt(const std::string& text, size_t at)
{
    if (text[at] == '%' && at + 2 < text.size() && hexValue(text[at + 1]) >= 0 && hexValue(text[at + 2]) >= 0)
        return {static_cast<char>(hexValue(text[at + 1]) * 16 + hexValue(text[at + 2])), 3};
    return {text[at], 1};
}

size_t skipBlanks(const std::string& text, size_t at)
{
    while (at < text.size() && unitAt(text, at).character == ' ')
        at += unitAt(text, at).width;
    return at;
}

size_t unquotedValueEnd(const std::string& text, size_t at, bool toLineEnd)
{
    while (at < text.size() && !endsUnquotedValue(unitAt(text, at).character, toLineEnd))
        at += unitAt(text, at).width;
    return at;
}

// The width of a backslash followed by a quote at `at` (plain or percent-encoded), else 0.
size_t escapedQuoteWidth(const std::string& text, size_t at)
{
    if (at >= text.size() || unitAt(text, at).character != '\\')
        return 0;
    size_t next = at + unitAt(text, at).width;
    if (next >= text.size() || !isQuote(unitAt(text, next).character))
        return 0;
    return next - at + unitAt(text, next).width;
}

// Calls onValue(valueStart, valueEnd) for the value after every secret key of the text, in order.
template <typename OnValue>
void forEachSecretValue(const std::string& text, OnValue onValue)
{
    const size_t size = text.size();
    size_t position = 0;
    bool afterKeyCharacter = false;
    while (position < size) {
        Unit unit = unitAt(text, position);
        if (!isKeyCharacter(unit.character) || afterKeyCharacter) {
            afterKeyCharacter = isKeyCharacter(unit.character);
            position += unit.width;
            continue;
        }
        std::string key;
        size_t keyEnd = position;
        while (keyEnd < size && isKeyCharacter(unitAt(text, keyEnd).character)) {
            key.push_back(unitAt(text, keyEnd).character);
            keyEnd += unitAt(text, keyEnd).width;
        }
        position = keyEnd;
        afterKeyCharacter = false;
        if (!LogRedaction::isSecretKey(key))
            continue;
        size_t cursor = keyEnd;
        if (size_t width = escapedQuoteWidth(text, cursor))
            cursor += width;
        else if (cursor < size && isQuote(unitAt(text, cursor).character))
            cursor += unitAt(text, cursor).width;
        cursor = skipBlanks(text, cursor);
        if (cursor >= size || (unitAt(text, cursor).character != '=' && unitAt(text, cursor).character != ':'))
            continue;
        cursor = skipBlanks(text, cursor + unitAt(text, cursor).width);
        size_t valueStart = cursor;
        size_t valueEnd = cursor;
        if (size_t width = escapedQuoteWidth(text, cursor)) {
            // A quoted value inside an escaped document: up to the next escaped quote.
            valueStart = valueEnd = cursor + width;
            while (valueEnd < size && !escapedQuoteWidth(text, valueEnd))
                valueEnd += unitAt(text, valueEnd).width;
        } else if (cursor < size && isQuote(unitAt(text, cursor).character)) {
            char quote = unitAt(text, cursor).character;
            valueStart = valueEnd = cursor + unitAt(text, cursor).width;
            while (valueEnd < size && unitAt(text, valueEnd).character != quote) {
                if (unitAt(text, valueEnd).character == '\\' && valueEnd + unitAt(text, valueEnd).width < size)
                    valueEnd += unitAt(text, valueEnd).width;  // the escaped character is part of the value
                valueEnd += unitAt(text, valueEnd).width;
            }
            valueEnd = std::min(valueEnd, size);
        } else {
            bool toLineEnd = valueRunsToLineEnd(key);
            valueEnd = unquotedValueEnd(text, cursor, toLineEnd);
            // "token: Bearer abc": the scheme word is not the secret, the credential after it is.
            std::string scheme = normalizedKey(std::string_view(text).substr(valueStart, valueEnd - valueStart));
            if ((scheme == "bearer" || scheme == "basic") && valueEnd < size && unitAt(text, valueEnd).character == ' ')
                valueEnd = unquotedValueEnd(text, valueEnd + unitAt(text, valueEnd).width, toLineEnd);
        }
        if (valueEnd > valueStart)
            onValue(valueStart, valueEnd);
        position = std::max(position, valueEnd);
    }
}

nlohmann::json redact(const nlohmann::json& value, int depth)
{
    if (depth > kMaximumDepth)
        return LogRedaction::kMask;
    if (value.is_object()) {
        nlohmann::json out = nlohmann::json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = LogRedaction::isSecretKey(it.key()) ? nlohmann::json(LogRedaction::kMask)
                                                                : redact(it.value(), depth + 1);
        return out;
    }
    if (value.is_array()) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& element : value)
            out.push_back(redact(element, depth + 1));
        return out;
    }
    if (value.is_string())
        return LogRedaction::redactText(value.get_ref<const std::string&>());
    return value;
}
}  // namespace

bool LogRedaction::isSecretKey(std::string_view key)
{
    std::string normalized = normalizedKey(key);
    return std::any_of(kSecretKeyWords.begin(), kSecretKeyWords.end(),
                       [&](std::string_view word) { return normalized.find(word) != std::string::npos; });
}

nlohmann::json LogRedaction::redactParams(const nlohmann::json& params)
{
    return redact(params, 0);
}

std::string LogRedaction::redactText(const std::string& text)
{
    std::string out;
    size_t copied = 0;
    forEachSecretValue(text, [&](size_t start, size_t end) {
        out.append(text, copied, start - copied);
        out += kMask;
        copied = end;
    });
    if (copied == 0)
        return text;
    out.append(text, copied, std::string::npos);
    return out;
}

bool LogRedaction::textHasSecret(const std::string& text)
{
    bool found = false;
    forEachSecretValue(text, [&](size_t, size_t) { found = true; });
    return found;
}
