#include "CLI/Commands/CommandArgumentValues.h"

const ModeType& ModeType::logsMode()
{
    static const ModeType mode({"info", "debug"});
    return mode;
}

const ModeType& ModeType::autoLaunchMode()
{
    static const ModeType mode({"on", "off"});
    return mode;
}

const ModeType& ModeType::proxyMode()
{
    static const ModeType mode({"enabled", "disabled"});
    return mode;
}

std::optional<std::string> ModeType::valueFor(std::string_view word) const
{
    for (const auto& text : m_texts)
        if (text == word)
            return text;
    return std::nullopt;
}

std::string ModeType::listText() const
{
    return quotedListText(m_texts);
}

std::string quotedListText(const std::vector<std::string>& texts)
{
    std::string out = "[";
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += "\"" + texts[i] + "\"";
    }
    return out + "]";
}
