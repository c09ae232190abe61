// The result of a successful link action: the link, with its password and settings when the service gave
// them, and the text that goes to the clipboard.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Services/UIActionService/Links/CopyLinkSettings.h"
#include "Services/UIActionService/Links/OVPasteboard.h"

// Immutable value; any thread.
class CopyLink {
public:
    CopyLink(std::optional<std::string> path, std::string url, std::optional<std::string> password,
             std::optional<CopyLinkSettings> settings);

    const std::string& url() const { return m_url; }
    const std::optional<CopyLinkSettings>& settings() const { return m_settings; }

    // With a password and a path: the path's last component, "Password: " and the password, and the link,
    // on three lines; otherwise the link alone.
    std::string pasteboardText() const;
    // Puts pasteboardText() on the clipboard, replacing what it held.
    void createPasteboard(OVPasteboard& pasteboard) const;

private:
    std::optional<std::string> m_path;
    std::optional<std::string> m_password;
    std::string m_url;
    std::optional<CopyLinkSettings> m_settings;
};

using DKCopyLink = CopyLink;
