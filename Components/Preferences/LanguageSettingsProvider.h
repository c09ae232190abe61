// The provider behind the language dropdown: the six interface languages in the order the settings
// window offers them (by each language's own name), answered whole to any page request.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Components/LanguageSettings/DKLanguageSettings.h"
#include "Components/UIKit/DataSource/Provider.h"

// Immutable after construction. Thread-safe: all methods.
class LanguageSettingsProvider final : public Provider<Language> {
public:
    // The six languages sorted by their own names (stable, byte order): Deutsch, English, Polski,
    // Türkçe, Русский, 简体中文.
    static std::vector<Language> sortedLanguages();
    // The language's own name, as the dropdown shows it ("Deutsch" for German); the settings' name when
    // the code is unknown.
    static std::string ownName(const Language& language);

    LanguageSettingsProvider(std::vector<Language> languages, std::shared_ptr<RefreshNotifier> refreshNotifier);

    const std::vector<Language>& languages() const { return m_languages; }
    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_refreshNotifier; }
    // Completes at once, on the calling thread, with all the languages as one section.
    void load(const ResultsPage& page, Completion completion) override;

private:
    // Set once in the constructor.
    const std::vector<Language> m_languages;
    const std::shared_ptr<RefreshNotifier> m_refreshNotifier;
};
