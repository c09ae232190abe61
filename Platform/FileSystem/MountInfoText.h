// The kernel's mount tables (/proc/self/mountinfo, /proc/mounts) write a blank, a tab, a line break and a
// backslash inside a path or option as a backslash and three octal digits.
#pragma once

#include <string>
#include <string_view>

// Thread-safe: pure functions.
class MountInfoText {
public:
    // The field as it was before the kernel escaped it; other backslashes stay as they are.
    static std::string unescaped(std::string_view field);
};
