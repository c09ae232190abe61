// The mode words that a few commands take: the logging mode, the auto-launch mode and the proxy mode.
// Each has a fixed list of text forms in declaration order; a word is a mode only when it equals one
// exactly.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Value type, immutable.
class ModeType {
public:
    static const ModeType& logsMode();        // "info", "debug"
    static const ModeType& autoLaunchMode();  // "on", "off"
    static const ModeType& proxyMode();       // "enabled", "disabled"

    explicit ModeType(std::vector<std::string> texts) : m_texts(std::move(texts)) {}

    // The text form equal to the word (case and blanks included), or none.
    std::optional<std::string> valueFor(std::string_view word) const;
    const std::vector<std::string>& allValues() const { return m_texts; }
    // ["a", "b"]: every text form in double quotes, separated by ", ", in brackets.
    std::string listText() const;

private:
    std::vector<std::string> m_texts;
};

// The bracketed list text of any list of names.
std::string quotedListText(const std::vector<std::string>& texts);
