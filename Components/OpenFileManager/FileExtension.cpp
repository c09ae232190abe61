/*
 * Keeps the facts about each document kind in one constant table and answers the lookups from it.
 * An extension becomes a kind by scanning the rows, while the name, the MIME type and the Office
 * test go from a kind back to its row. The two ordered kind lists are kept apart from the table,
 * so a new kind needs both a row and a place in one of them.
 */
#include "Components/OpenFileManager/FileExtension.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

struct KindRow {
    FileExtension kind;
    const char* extension;
    const char* name;
    const char* mimeType;  // nullptr: none
};

constexpr std::array<KindRow, 7> kKinds{{
    {FileExtension::wordProcessing, "docx", "wordProcessing", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {FileExtension::presentation, "pptx", "presentation", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {FileExtension::spreadsheet, "xlsx", "spreadsheet", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {FileExtension::spreadsheetMacro, "xlsm", "spreadsheetMacro", "application/vnd.ms-excel.sheet.macroEnabled.12"},
    {FileExtension::gdoc, "gdoc", "gdoc", nullptr},
    {FileExtension::gsheet, "gsheet", "gsheet", nullptr},
    {FileExtension::gslides, "gslides", "gslides", nullptr},
}};

// Each enumerator must have a row in kKinds, because the search result is dereferenced without a
// test for the end.
const KindRow& rowOf(FileExtension kind)
{
    return *std::find_if(kKinds.begin(), kKinds.end(), [kind](const KindRow& row) { return row.kind == kind; });
}

}  // namespace

namespace fileextension {

std::optional<FileExtension> fromPathExtension(std::string_view pathExtension)
{
    std::string lowered(pathExtension);
    // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values,
    // which it does not accept. "DOCX" becomes "docx" and matches the first row.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& row : kKinds)
        if (lowered == row.extension)
            return row.kind;
    return std::nullopt;
}

std::string rawValue(FileExtension kind) { return rowOf(kind).name; }

std::optional<std::string> mimeType(FileExtension kind)
{
    const auto* type = rowOf(kind).mimeType;
    return type ? std::optional<std::string>(type) : std::nullopt;
}

bool isOffice(FileExtension kind) { return rowOf(kind).mimeType != nullptr; }

const std::vector<FileExtension>& officeExtensions()
{
    // Built once, on first use, so the returned reference stays valid after the call.
    static const std::vector<FileExtension> kinds{FileExtension::spreadsheet, FileExtension::presentation,
                                                  FileExtension::wordProcessing, FileExtension::spreadsheetMacro};
    return kinds;
}

const std::vector<FileExtension>& gsuiteExtensions()
{
    static const std::vector<FileExtension> kinds{FileExtension::gdoc, FileExtension::gsheet, FileExtension::gslides};
    return kinds;
}

}  // namespace fileextension
