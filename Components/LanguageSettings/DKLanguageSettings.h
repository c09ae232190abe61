// The language the application runs in, chosen by the user regardless of the system language: kept in
// the application's user defaults ("AppleLanguages", an array of one code, and "UseApplicationLanguage",
// whose presence means a language was chosen). Once the application runs it hands the texts other
// processes need to them: the file-manager extension's pack over IPC ("language_changed") and the
// uninstaller's texts in "uninstallerLocalization.plist". A changed language takes effect at the next
// launch.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Components/UserPreferences/OVGeneralNotificationPublisher.h"

class UserDefaults;

// A supported language: code (the launch argument and "AppleLanguages" value) and locale.
struct Language {
    std::string name;
    std::string code;
    std::string locale;

    bool operator==(const Language&) const = default;
    static const Language& english();
};

// The eight uninstaller texts in the current language, under the keys the uninstaller reads.
class OVUninstallerLanguagePack {
public:
    OVUninstallerLanguagePack() = delete;
    static nlohmann::json languagePack();
};

// Writes the uninstaller's texts to its localization file. Thread-safe: all methods.
class OVUninstallerLocalizationSaver {
public:
    // path: "uninstallerLocalization.plist" in the support folder; pack: the texts (the uninstaller pack
    // when not given).
    explicit OVUninstallerLocalizationSaver(std::filesystem::path path, std::function<nlohmann::json()> pack = {});
    // Replaces the file atomically with the pack (an XML property list, through PListManager); a failure
    // leaves the earlier file (or none) and is logged.
    void saveLanguagePack();

private:
    // Set once in the constructor.
    const std::filesystem::path m_path;
    const std::function<nlohmann::json()> m_pack;
};

// Interface of the language choice.
class OVLanguageSettingsProtocol {
public:
    virtual ~OVLanguageSettingsProtocol() = default;
    virtual Language currentLanguage() const = 0;
    virtual void setLanguage(const Language& language) = 0;
    virtual void setLanguageWithLocale(const std::string& locale) = 0;
    virtual void removeLanguage() = 0;
    virtual bool isLanguageSet() const = 0;
};

// Thread-safe: all methods (the user defaults are; the publisher and saver are called without a lock).
class DKLanguageSettings final : public OVLanguageSettingsProtocol {
public:
    static constexpr const char* kAppleLanguagesKey = "AppleLanguages";
    static constexpr const char* kUseApplicationLanguageKey = "UseApplicationLanguage";

    // English, German, Polish, Turkish, Chinese, Russian, in that order.
    static const std::array<Language, 6>& languages();

    // finderExtensionLanguagePack: the extension's texts (an empty dictionary when not given).
    DKLanguageSettings(std::shared_ptr<UserDefaults> userDefaults, std::shared_ptr<OVGeneralNotificationPublisher> server,
                       std::shared_ptr<OVUninstallerLocalizationSaver> uninstallerLocalizationSaver,
                       std::function<nlohmann::json()> finderExtensionLanguagePack = {});

    // The first "AppleLanguages" entry cut at "_" and "-" matched against the codes cut at "-"; English
    // otherwise.
    Language currentLanguage() const override;
    void setLanguage(const Language& language) override;
    // The language whose locale equals the text exactly, else English.
    void setLanguageWithLocale(const std::string& locale) override;
    void removeLanguage() override;
    bool isLanguageSet() const override;
    // Publishes "language_changed" {"finderExtensionLanguagePack"} and saves the uninstaller's texts.
    void populateLanguagePack();

private:
    void store(const Language& language);

    // Set once in the constructor.
    const std::shared_ptr<UserDefaults> m_userDefaults;
    const std::shared_ptr<OVGeneralNotificationPublisher> m_server;
    const std::shared_ptr<OVUninstallerLocalizationSaver> m_saver;
    const std::function<nlohmann::json()> m_finderExtensionLanguagePack;
};
