// The kind of a file (0 to 25) and what its icon shows: the icon's image name, whether the extension
// label is written across it, and whether that label sits left of the centre.
#pragma once

#include <optional>
#include <string>

class MimeType {
public:
    static constexpr int kCount = 26;
    // "mime_pdf" ... "mime_folder_sync_in_progress"; none outside 0 to 25.
    static std::optional<std::string> imageName(int kind);
    static bool showsLabel(int kind);
    static bool shiftsLabel(int kind);
    // The extension upper-cased, cut to three characters when it has four or more.
    static std::string labelText(const std::string& fileExtension);
};
