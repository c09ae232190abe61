// The language choice and the texts handed to the other processes.
#include "Components/LanguageSettings/DKLanguageSettings.h"

#include "Common/DataStorage/PListManager.h"
#include "Common/IPCNames/OVGeneralEvent.h"
#include "Common/Logger/DKLogger.h"
#include "Components/LanguageSettings/UninstallerStrings.h"
#include "Platform/Localization/LocalizedStrings.h"
#include "Platform/UserDefaults/UserDefaults.h"

namespace {
// Stores the language choice in the user defaults and reads it back by matching against a fixed
// table of six languages. Both setters end in store, which writes two entries: the language code,
// read by currentLanguage, and a marker, read by isLanguageSet. Handing texts to other processes
// is a separate path: populateLanguagePack publishes one pack and lets the saver write the other,
// and the setters do not trigger it. Failed writes are logged and not returned to the caller.
std::string cut(const std::string& text, char separator) { return text.substr(0, text.find(separator)); }

void logFailure(const Status& status, const char* key)
{
    if (!status)
        DKLogError("Cannot store the language choice", (nlohmann::json{{"key", key}, {"error", status.error().message}}));
}
}  // namespace

// Relies on English being the first entry of the table. The reference stays valid because the
// table is a static object.
const Language& Language::english() { return DKLanguageSettings::languages()[0]; }

const std::array<Language, 6>& DKLanguageSettings::languages()
{
    // Built once, on first use, which C++ makes safe across threads. An entry placed before
    // English would change the fallback of currentLanguage and setLanguageWithLocale.
    static const std::array<Language, 6> kLanguages = {{{"English", "en", "en_US"},
                                                         {"German", "de", "de_DE"},
                                                         {"Polish", "pl", "pl_PL"},
                                                         {"Turkish", "tr", "tr_TR"},
                                                         {"Chinese", "zh-Hans", "zh_Hans"},
                                                         {"Russian", "ru", "ru_RU"}}};
    return kLanguages;
}

// The pack is built anew on each call and nothing is cached here, so every save looks the texts up
// again.
nlohmann::json OVUninstallerLanguagePack::languagePack()
{
    return {
        {"OVUninstallerStillBeingUsedAlertMessageLanguageKey", UninstallerStrings::stillBeingUsedAlertMessage()},
        {"OVUninstallerStillBeingUsedAlertInformationLanguageKey", UninstallerStrings::stillBeingUsedAlertInformation()},
        {"OVUninstallerOkLanguageKey", localizedString("Localizable", "OK", "OK")},
        {"OVUninstallerUnableToUninstallMessageLanguageKey", UninstallerStrings::unableToUninstallMessage()},
        {"OVUninstallerAlertFailureDescriptionLanguageKey", UninstallerStrings::failureDescription()},
        {"OVUninstallerAlertFailureReasonLanguageKey", UninstallerStrings::failureReason()},
        {"OVUninstallerAlertFailureRecoverySuggestionLanguageKey", UninstallerStrings::failureRecoverySuggestion()},
        {"OVUninstallerAlertUninstalledSuccessfullyLanguageKey", UninstallerStrings::uninstalledSuccessfully()},
    };
}

// Calling an empty std::function throws, so a missing pack is replaced here and saveLanguagePack
// can call m_pack without a check.
OVUninstallerLocalizationSaver::OVUninstallerLocalizationSaver(std::filesystem::path path, std::function<nlohmann::json()> pack)
    : m_path(std::move(path)), m_pack(pack ? std::move(pack) : std::function<nlohmann::json()>(&OVUninstallerLanguagePack::languagePack))
{
}

void OVUninstallerLocalizationSaver::saveLanguagePack()
{
    auto saved = PListManager::savePListWithUrl(m_path, m_pack());
    if (!saved)
        DKLogError("Cannot save the uninstaller's texts", (nlohmann::json{{"error", saved.error().message}}));
}

DKLanguageSettings::DKLanguageSettings(std::shared_ptr<UserDefaults> userDefaults,
                                       std::shared_ptr<OVGeneralNotificationPublisher> server,
                                       std::shared_ptr<OVUninstallerLocalizationSaver> uninstallerLocalizationSaver,
                                       std::function<nlohmann::json()> finderExtensionLanguagePack)
    : m_userDefaults(std::move(userDefaults))
    , m_server(std::move(server))
    , m_saver(std::move(uninstallerLocalizationSaver))
    , m_finderExtensionLanguagePack(std::move(finderExtensionLanguagePack))
{
}

Language DKLanguageSettings::currentLanguage() const
{
    auto preferred = m_userDefaults->arrayForKey(kAppleLanguagesKey);
    // The checks run from left to right, each guarding the next; without the last one, get would
    // throw for an entry that is not text.
    if (!preferred || preferred->empty() || !(*preferred)[0].is_string())
        return Language::english();
    // Script and region are dropped: "de_DE" gives "de", and "zh-Hant_TW" becomes "zh-Hant" and
    // then "zh". The table's "zh-Hans" is cut to "zh" as well, so both Chinese scripts select that
    // entry, while "fr-FR" matches nothing and ends as English.
    std::string base = cut(cut((*preferred)[0].get<std::string>(), '_'), '-');
    for (const auto& language : languages())
        if (cut(language.code, '-') == base)
            return language;
    return Language::english();
}

void DKLanguageSettings::store(const Language& language)
{
    // The two writes are independent: if one fails, it is logged and the other is still tried, so
    // the marker and the code can end up out of step.
    logFailure(m_userDefaults->setObject(kUseApplicationLanguageKey, true), kUseApplicationLanguageKey);
    logFailure(m_userDefaults->setObject(kAppleLanguagesKey, nlohmann::json::array({language.code})), kAppleLanguagesKey);
}

// The language is not checked against the table; one with an unlisted code such as "fr" would be
// stored, but currentLanguage would then report English.
void DKLanguageSettings::setLanguage(const Language& language) { store(language); }

void DKLanguageSettings::setLanguageWithLocale(const std::string& locale)
{
    for (const auto& language : languages()) {
        if (language.locale == locale) {
            store(language);
            return;
        }
    }
    // An unknown locale still counts as a choice: "de" differs from "de_DE", so English is stored
    // and isLanguageSet becomes true.
    store(Language::english());
}

// Both entries have to go, since currentLanguage looks only at the code and isLanguageSet only at
// the marker.
void DKLanguageSettings::removeLanguage()
{
    logFailure(m_userDefaults->removeObject(kAppleLanguagesKey), kAppleLanguagesKey);
    logFailure(m_userDefaults->removeObject(kUseApplicationLanguageKey), kUseApplicationLanguageKey);
}

bool DKLanguageSettings::isLanguageSet() const
{
    // Presence decides, not the value: a stored false would also count as set.
    return !m_userDefaults->objectForKey(kUseApplicationLanguageKey).is_null();
}

void DKLanguageSettings::populateLanguagePack()
{
    nlohmann::json pack = m_finderExtensionLanguagePack ? m_finderExtensionLanguagePack() : nlohmann::json::object();
    // Receivers can rely on a dictionary: a pack of another kind, such as null or an array, is
    // replaced by an empty one.
    if (!pack.is_object())
        pack = nlohmann::json::object();
    if (m_server)
        m_server->publishNotification(std::string(OVGeneralEvent::languageChanged), {{"finderExtensionLanguagePack", pack}});
    // The publisher and the saver are each optional, and a missing publisher does not keep the
    // uninstaller's texts from being saved.
    if (m_saver)
        m_saver->saveLanguagePack();
}
