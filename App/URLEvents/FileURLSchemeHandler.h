// The "file" URLs of documents the desktop hands to the application (its desktop entry declares the
// Office types with Exec ... %U): each local file goes to the open-file manager. A second start forwards
// them to the running application like any other URL.
#pragma once

#include <functional>
#include <string>

#include "App/URLEvents/URLSchemeHandler.h"

// Main queue.
class FileURLSchemeHandler final : public URLSchemeHandler {
public:
    using OpenFile = std::function<void(const std::string& path)>;
    static constexpr const char* kScheme = "file";

    explicit FileURLSchemeHandler(OpenFile openFile) : m_openFile(std::move(openFile)) {}

    // invalidPath for a path that is not absolute or holds "." or ".." components, invalidURL for a file
    // of another machine.
    Status handle(const URLComponents& url) override;

private:
    // Set once in the constructor.
    const OpenFile m_openFile;
};
