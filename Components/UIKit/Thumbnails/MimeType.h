// The kind of a file (0 to 25) and what its icon shows: the icon's image name, whether the extension
// label is written across it, and whether that label sits left of the centre; the kind of a path by the
// extensions table compiled into the program.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class MimeType {
public:
    static constexpr int kCount = 26;
    // "mime_pdf" ... "mime_folder_sync_in_progress"; none outside 0 to 25.
    static std::optional<std::string> imageName(int kind);
    static bool showsLabel(int kind);
    static bool shiftsLabel(int kind);
    // The extension upper-cased, cut to three characters when it has four or more.
    static std::string labelText(const std::string& fileExtension);

    static constexpr int kImage = 7;
    static constexpr int kUnknown = 21;
    static constexpr int kFolder = 22;
    // The kind of the file at the path (a name or a "/"-separated path): the category the extensions
    // table gives its extension (the text after the last dot of the last component, in any letter case),
    // else the one it gives the name with every dot removed, else unknown.
    static int kindOfPath(std::string_view path);
    // The extension as written (the text after the last dot of the last component; none for a name that
    // starts with its only dot).
    static std::string fileExtension(std::string_view path);
    // The kind of a category text of the extensions table ("pdf", "word_processing", ... "email"),
    // matched exactly; unknown for any other text.
    static int kindOfCategory(std::string_view category);
};
