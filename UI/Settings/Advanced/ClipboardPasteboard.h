// The advanced window's pasteboard: the desktop's clipboard.
#pragma once

#include "Components/AdvancedSettings/Pasteboard.h"

// Main queue only.
class ClipboardPasteboard final : public Pasteboard {
public:
    void setString(const std::string& text) override;
};
