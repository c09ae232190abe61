/*
 * Formats each mark as one line for the marker. A caller takes an id from makeSignpostID(), gives
 * it to beginInterval(), and passes the same id with the returned text to endInterval(), so that
 * both lines match.
 */
#include "FileSystem/Diagnostics/Profiling/SignpostLog.h"

#include <unistd.h>

namespace {

// Blanks the characters that would add a field or a line to a mark: "a|b" becomes "a b".
std::string oneLine(std::string text)
{
    for (auto& character : text)
        if (character == '|' || character == '\n' || character == '\r')
            character = ' ';
    return text;
}

}  // namespace

SignpostLog::SignpostLog(std::string category, std::shared_ptr<TraceMarkerFile> marker)
    : m_category(std::move(category)), m_marker(std::move(marker)), m_pid(std::to_string(::getpid()))
{
}

// Relaxed order is enough, as the counter only has to give distinct values and publishes no other
// data.
std::uint64_t SignpostLog::makeSignpostID() { return m_nextID.fetch_add(1, std::memory_order_relaxed); }

std::string SignpostLog::textOf(const std::string& name, const std::string& message) const
{
    return oneLine(m_category + ": " + name + (message.empty() ? std::string() : ": " + message));
}

std::string SignpostLog::beginInterval(std::uint64_t id, const std::string& name, const std::string& message) const
{
    // The empty text is harmless, since endInterval() writes nothing without a marker either.
    if (!m_marker)
        return {};
    auto text = textOf(name, message);
    m_marker->writeLine("S|" + m_pid + "|" + text + "|" + std::to_string(id));
    return text;
}

void SignpostLog::endInterval(std::uint64_t id, const std::string& text) const
{
    if (m_marker)
        m_marker->writeLine("F|" + m_pid + "|" + text + "|" + std::to_string(id));
}

void SignpostLog::event(const std::string& name, const std::string& message) const
{
    if (m_marker)
        m_marker->writeLine("I|" + m_pid + "|" + textOf(name, message));
}
