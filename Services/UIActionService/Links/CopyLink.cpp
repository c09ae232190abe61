#include "Services/UIActionService/Links/CopyLink.h"

namespace {

// The last non-empty "/"-separated component ("/" itself for a path of separators only).
std::string lastPathComponent(const std::string& path)
{
    auto end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return path.empty() ? std::string() : std::string("/");
    auto start = path.find_last_of('/', end);
    return path.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

}  // namespace

CopyLink::CopyLink(std::optional<std::string> path, std::string url, std::optional<std::string> password,
                   std::optional<CopyLinkSettings> settings)
    : m_path(std::move(path)), m_password(std::move(password)), m_url(std::move(url)), m_settings(std::move(settings))
{
}

std::string CopyLink::pasteboardText() const
{
    if (m_password && m_path)
        return lastPathComponent(*m_path) + "\nPassword: " + *m_password + "\n" + m_url;
    return m_url;
}

void CopyLink::createPasteboard(OVPasteboard& pasteboard) const
{
    pasteboard.setString(pasteboardText());
}
