// The system clipboard as the advanced window writes it: one text in place of what it held.
#pragma once

#include <string>

// Main queue only.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    virtual void setString(const std::string& text) = 0;
};
