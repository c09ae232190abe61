#include "Components/UIKit/Thumbnails/MimeType.h"

#include <array>
#include <cctype>
#include <string>
#include <unordered_map>

#include "Common/CloudPath/CloudPath.h"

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

// The category texts in the order they are matched, with their kinds.
constexpr std::array<std::pair<std::string_view, int>, 22> kCategories = {{
    {"pdf", 0},          {"open_document", 16}, {"open_presentation", 17}, {"apple_document", 18},
    {"apple_presentation", 19}, {"apple_spreadsheet", 20}, {"word_processing", 1}, {"spreadsheet", 2},
    {"presentation", 3}, {"cad", 4},            {"photoshop", 5},        {"text", 6},
    {"image", 7},        {"audio", 8},          {"video", 9},            {"code", 10},
    {"compressed", 11},  {"google_doc", 12},    {"google_drawing", 13},  {"google_sheet", 14},
    {"google_slide", 15}, {"email", 6},
}};

// The extensions table: lower-case extensions, and lower-case names with their dots removed for files
// known by name, with their categories. CSV files take the kind whose icon is the CSV one.
const std::unordered_map<std::string, std::string_view>& extensionsTable()
{
    static const auto* table = [] {
        auto* made = new std::unordered_map<std::string, std::string_view>;
        auto add = [made](std::initializer_list<const char*> keys, std::string_view category) {
            for (const char* key : keys)
                made->emplace(key, category);
        };
        add({"pdf"}, "pdf");
        add({"doc", "docx", "docm", "dot", "dotx", "dotm", "rtf", "wpd", "wps"}, "word_processing");
        add({"xls", "xlsx", "xlsm", "xlsb", "xlt", "xltx", "xltm", "ods"}, "spreadsheet");
        add({"ppt", "pptx", "pptm", "pps", "ppsx", "pot", "potx"}, "presentation");
        add({"dwg", "dxf", "dwf", "dwt"}, "cad");
        add({"psd", "psb"}, "photoshop");
        add({"txt", "md", "log", "ini", "cfg", "conf", "readme", "license"}, "text");
        add({"eml", "msg", "mbox", "emlx"}, "email");
        add({"png", "jpg", "jpeg", "gif", "bmp", "tif", "tiff", "heic", "heif", "webp", "svg", "ico"}, "image");
        add({"mp3", "wav", "aac", "flac", "ogg", "oga", "m4a", "wma", "aif", "aiff", "opus"}, "audio");
        add({"mp4", "mov", "avi", "mkv", "wmv", "m4v", "webm", "mpg", "mpeg", "3gp", "ogv"}, "video");
        add({"htm", "html", "css", "js", "ts", "json", "xml", "c", "cc", "cpp", "h", "hpp", "py", "java", "sh",
             "rb", "go", "rs", "php", "swift", "kt", "sql", "yaml", "yml", "makefile", "dockerfile", "cmakeliststxt"},
            "code");
        add({"zip", "rar", "7z", "tar", "gz", "tgz", "bz2", "xz", "zst", "iso", "dmg"}, "compressed");
        add({"gdoc"}, "google_doc");
        add({"gdraw"}, "google_drawing");
        add({"gsheet"}, "google_sheet");
        add({"gslides"}, "google_slide");
        add({"odt", "ott"}, "open_document");
        add({"odp", "otp"}, "open_presentation");
        add({"pages"}, "apple_document");
        add({"key"}, "apple_presentation");
        add({"numbers", "csv"}, "apple_spreadsheet");
        return made;
    }();
    return *table;
}

std::string lowered(std::string_view text)
{
    std::string result(text);
    for (auto& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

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

int MimeType::kindOfCategory(std::string_view category)
{
    for (const auto& [text, kind] : kCategories)
        if (category == text)
            return kind;
    return kUnknown;
}

int MimeType::kindOfPath(std::string_view path)
{
    // A name whose only dot begins it has no extension; its fallback below is the same text.
    const std::string name = CloudPath::lastComponent(path);
    const std::string extension = lowered(CloudPath::pathExtension(name));
    std::string fallback;
    for (char c : name)
        if (c != '.')
            fallback.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    const auto& table = extensionsTable();
    if (auto found = table.find(extension); found != table.end())
        return kindOfCategory(found->second);
    if (auto found = table.find(fallback); found != table.end())
        return kindOfCategory(found->second);
    return kUnknown;
}

std::string MimeType::fileExtension(std::string_view path)
{
    return CloudPath::pathExtension(path);
}
