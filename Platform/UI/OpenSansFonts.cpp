#include "Platform/UI/OpenSansFonts.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

namespace {

// Where Debian puts the faces; ORVANE_FONTS_FOLDER names another folder (tests, other layouts).
std::filesystem::path fontsFolder()
{
    if (const char* folder = std::getenv("ORVANE_FONTS_FOLDER"); folder && *folder)
        return folder;
    return "/usr/share/fonts/truetype/open-sans";
}

// The family and style of a face file loaded once into the application's font database.
std::optional<std::pair<QString, QString>> loadFace(const std::string& faceName)
{
    static std::map<std::string, std::optional<std::pair<QString, QString>>> loaded;
    if (auto found = loaded.find(faceName); found != loaded.end())
        return found->second;
    std::optional<std::pair<QString, QString>> face;
    auto path = fontsFolder() / (faceName + ".ttf");
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) {
        int identifier = QFontDatabase::addApplicationFont(QString::fromStdString(path.string()));
        auto families = identifier >= 0 ? QFontDatabase::applicationFontFamilies(identifier) : QStringList();
        if (!families.isEmpty()) {
            // The style named in the file after the family ("OpenSans-Semibold" -> "Semibold").
            auto dash = faceName.find('-');
            QString style = dash == std::string::npos ? QString("Regular") : QString::fromStdString(faceName.substr(dash + 1));
            face = std::pair{families.front(), style};
        }
    }
    loaded[faceName] = face;
    return face;
}

}  // namespace

Expected<QFont> OpenSansFonts::openSansFont(const std::vector<std::string>& faceNames, double pointSize)
{
    for (const auto& faceName : faceNames) {
        auto face = loadFace(faceName);
        if (!face)
            continue;
        QFont font(face->first);
        font.setPointSizeF(pointSize);
        bool italic = face->second.contains("Italic");
        font.setItalic(italic);
        auto style = face->second.toLower();
        if (style.startsWith("extrabold"))
            font.setWeight(QFont::ExtraBold);
        else if (style.startsWith("semibold"))
            font.setWeight(QFont::DemiBold);
        else if (style.startsWith("bold"))
            font.setWeight(QFont::Bold);
        else if (style.startsWith("light"))
            font.setWeight(QFont::Light);
        else
            font.setWeight(QFont::Normal);
        return font;
    }
    nlohmann::json available = nlohmann::json::array();
    for (const auto& family : QFontDatabase::families())
        available.push_back(family.toStdString());
    std::string tried;
    for (const auto& faceName : faceNames)
        tried += (tried.empty() ? "" : ", ") + faceName;
    return makeUnexpected(Error::make(kErrorDomain, noFaceLoads, "no face loads of " + tried,
                                      {{kAvailableFontsKey, std::move(available)}}));
}

QFont OpenSansFonts::systemFont(double pointSize)
{
    QFont system = QGuiApplication::font();
    system.setPointSizeF(pointSize);
    return system;
}
