/*
 * Sorts the interface languages by their own names and answers page requests from a fixed list.
 * Sorting happens only in sortedLanguages: the constructor keeps the order it is given, and load
 * returns that order whatever page is asked for.
 */
#include "Components/Preferences/LanguageSettingsProvider.h"

#include <algorithm>
#include <map>

std::string LanguageSettingsProvider::ownName(const Language& language)
{
    static const std::map<std::string, std::string> kOwnNames = {
        {"en", "English"}, {"pl", "Polski"}, {"de", "Deutsch"}, {"ru", "Русский"}, {"tr", "Türkçe"}, {"zh-Hans", "简体中文"}};
    auto found = kOwnNames.find(language.code);
    return found == kOwnNames.end() ? language.name : found->second;
}

std::vector<Language> LanguageSettingsProvider::sortedLanguages()
{
    const auto& all = DKLanguageSettings::languages();
    std::vector<Language> sorted(all.begin(), all.end());
    // Strings compare byte by byte without a locale, so in UTF-8 the Latin names precede the
    // Cyrillic one (first byte D0) and the Chinese one (E7).
    std::stable_sort(sorted.begin(), sorted.end(), [](const Language& a, const Language& b) { return ownName(a) < ownName(b); });
    return sorted;
}

LanguageSettingsProvider::LanguageSettingsProvider(std::vector<Language> languages, std::shared_ptr<RefreshNotifier> refreshNotifier)
    : m_languages(std::move(languages)), m_refreshNotifier(std::move(refreshNotifier))
{
}

void LanguageSettingsProvider::load(const ResultsPage&, Completion completion)
{
    completion({m_languages}, std::nullopt);
}
