// The parts of the URL parsed last at one place of the code, on one thread: the ranged reads of a file
// send the same URL again and again, and libcurl's parser allocates several times on every call.
// Hold one per call site and thread (`thread_local RecentURLParts recent;`).
#pragma once

#include <optional>
#include <string>

#include "Platform/Network/URLParts.h"

class RecentURLParts {
public:
    // URLParts::parse(url), from the last call when the URL is the same. The reference holds until the
    // next call on this object.
    const std::optional<URLParts>& parse(const std::string& url)
    {
        if (!m_filled || url != m_url) {
            m_parts = URLParts::parse(url);
            m_url = url;
            m_filled = true;
        }
        return m_parts;
    }

private:
    bool m_filled = false;
    std::string m_url;
    std::optional<URLParts> m_parts;
};
