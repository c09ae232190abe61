/*
 * Holds what a link action produced and builds the clipboard text from it on demand.
 */
#include "Services/UIActionService/Links/CopyLink.h"

#include "Common/CloudPath/CloudPath.h"

CopyLink::CopyLink(std::optional<std::string> path, std::string url, std::optional<std::string> password,
                   std::optional<CopyLinkSettings> settings)
    : m_path(std::move(path)), m_password(std::move(password)), m_url(std::move(url)), m_settings(std::move(settings))
{
}

std::string CopyLink::pasteboardText() const
{
    // Path "/Shared/a.pdf" with password "x1" gives "a.pdf", "Password: x1" and the link; a
    // password without a path is left out.
    if (m_password && m_path)
        return CloudPath::lastComponent(*m_path) + "\nPassword: " + *m_password + "\n" + m_url;
    return m_url;
}

void CopyLink::createPasteboard(OVPasteboard& pasteboard) const
{
    pasteboard.setString(pasteboardText());
}
