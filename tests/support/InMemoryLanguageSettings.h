// A language choice kept in memory, for tests: a stand-in for the application's language settings that
// never rewrites the user's defaults.
#pragma once

#include <mutex>

#include "Components/LanguageSettings/DKLanguageSettings.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods.
class InMemoryLanguageSettings final : public OVLanguageSettingsProtocol {
public:
    // The language given here does not count as set: m_set stays false until a setter runs.
    explicit InMemoryLanguageSettings(Language language = Language::english()) : m_language(std::move(language)) {}

    Language currentLanguage() const override
    {
        MutexLock lock(m_mutex);
        return m_language;
    }
    void setLanguage(const Language& language) override
    {
        MutexLock lock(m_mutex);
        m_language = language;
        m_set = true;
    }
    // The first language with this locale wins. An unknown locale falls back to English and still
    // goes through setLanguage, so isLanguageSet() answers true afterwards. No lock is taken here
    // because setLanguage takes m_mutex itself.
    void setLanguageWithLocale(const std::string& locale) override
    {
        for (const auto& language : DKLanguageSettings::languages())
            if (language.locale == locale)
                return setLanguage(language);
        setLanguage(Language::english());
    }
    // Goes back to English, not to the language the constructor was given.
    void removeLanguage() override
    {
        MutexLock lock(m_mutex);
        m_language = Language::english();
        m_set = false;
    }
    bool isLanguageSet() const override
    {
        MutexLock lock(m_mutex);
        return m_set;
    }

private:
    mutable Mutex m_mutex;
    Language m_language GUARDED_BY(m_mutex);
    // Kept apart from m_language, since English may be either a choice or the fallback.
    bool m_set GUARDED_BY(m_mutex) = false;
};
