#include "Components/Strings/FixedText.h"

#include "Platform/Localization/LocalizedStrings.h"

const std::string& FixedText::value() const
{
    auto& catalogue = LocalizedStrings::main();
    MutexLock lock(m_mutex);
    // The count is read before the text: a table installed meanwhile makes the next use read again.
    const std::uint64_t installations = catalogue.installations();
    if (m_values.empty() || installations != m_installations) {
        std::string text = catalogue.string(m_table, m_key, m_englishDefault);
        if (m_values.empty() || m_values.back() != text)
            m_values.push_back(std::move(text));
        m_installations = installations;
    }
    return m_values.back();
}
