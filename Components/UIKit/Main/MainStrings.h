// The main window's texts of the "Widget" table that the other windows read (the status-bar popover's
// own texts are its view models').
#pragma once

#include <cstdint>
#include <string>

// Stateless. Thread-safe.
class MainStrings {
public:
    static constexpr const char* kTable = "Widget";
    static constexpr const char* kSkippedKey = "com.orvane.widget.status.skipped";

    // The skipped-files button's title: "1 item skipped", "3 items skipped" (the count's form, or the
    // translation's with the count in it).
    static std::string skipped(std::int64_t count);
};
