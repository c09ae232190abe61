#include "Components/UIKit/Thumbnails/MimeType.h"

#include <array>
#include <cctype>

namespace {

struct Kind {
    const char* image;
    bool label;
    bool shifted;
};

constexpr std::array<Kind, MimeType::kCount> kKinds = {{
    {"mime_pdf", true, true},          {"mime_word", false, true},       {"mime_excel", false, true},
    {"mime_powerpoint", false, true},  {"mime_dwg", true, false},         {"mime_psd", true, true},
    {"mime_text", true, true},         {"mime_img", false, false},       {"mime_mp3", true, true},
    {"mime_video", true, false},       {"mime_htm", true, true},         {"mime_zip", true, true},
    {"mime_google_doc", false, true},  {"mime_google_draw", false, true}, {"mime_google_spreadsheet", false, true},
    {"mime_google_slides", false, true}, {"mime_document", true, false}, {"mime_presentation", true, false},
    {"mime_document", true, false},    {"mime_presentation", true, false}, {"mime_csv", true, true},
    {"mime_unknown", true, false},     {"mime_folder", false, true},     {"mime_folder_synced", false, true},
    {"mime_folder_partially_synced", false, true}, {"mime_folder_sync_in_progress", false, true},
}};

bool valid(int kind) { return kind >= 0 && kind < MimeType::kCount; }

}  // namespace

std::optional<std::string> MimeType::imageName(int kind)
{
    if (!valid(kind))
        return std::nullopt;
    return kKinds[kind].image;
}

bool MimeType::showsLabel(int kind) { return valid(kind) && kKinds[kind].label; }

bool MimeType::shiftsLabel(int kind) { return valid(kind) && kKinds[kind].shifted; }

std::string MimeType::labelText(const std::string& fileExtension)
{
    auto text = fileExtension.size() < 4 ? fileExtension : fileExtension.substr(0, 3);
    for (auto& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
