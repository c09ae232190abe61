// The document kinds the application opens when the user double-clicks them: the four Office Open XML
// kinds, which go to the co-editing flow, and the three Google Workspace shortcut kinds, which open in the
// browser. Only the Office kinds have a MIME type; registration and the applications provider use it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class FileExtension { wordProcessing, presentation, spreadsheet, spreadsheetMacro, gdoc, gsheet, gslides };

// Stateless. Thread-safe: all functions.
namespace fileextension {
// The kind of a path extension (without the dot), compared lower-cased; none for any other extension
// (the older and macro-enabled forms doc, xls, ppt, docm, pptm included) and for the empty text.
std::optional<FileExtension> fromPathExtension(std::string_view pathExtension);
// The case's own name ("wordProcessing", ...), as log lines show it.
std::string rawValue(FileExtension kind);
// The MIME type of an Office kind; none for the Google Workspace kinds.
std::optional<std::string> mimeType(FileExtension kind);
bool isOffice(FileExtension kind);
// spreadsheet, presentation, wordProcessing, spreadsheetMacro: the order of registration and
// unregistration, and the kinds the Office handler accepts.
const std::vector<FileExtension>& officeExtensions();
// gdoc, gsheet, gslides.
const std::vector<FileExtension>& gsuiteExtensions();
}  // namespace fileextension
