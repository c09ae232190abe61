// The desktop's clipboard as the copied links see it: one plain text replaces whatever it held.
#pragma once

#include <string>

// Implemented by the application (the toolkit's clipboard, or the desktop's clipboard programs).
// Thread-safe: all methods; setString may return before the desktop has taken the text.
class OVPasteboard {
public:
    virtual ~OVPasteboard() = default;
    virtual void setString(const std::string& text) = 0;
};
