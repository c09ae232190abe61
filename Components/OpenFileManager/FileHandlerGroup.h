// The handlers of the open-file manager, asked in order: the first that accepts a kind gets the path.
#pragma once

#include <memory>
#include <vector>

#include "Components/OpenFileManager/FileHandler.h"

// Owner: the open-file manager. Main queue: all methods.
class FileHandlerGroup {
public:
    void append(std::shared_ptr<FileHandler> handler) { m_handlers.push_back(std::move(handler)); }
    // Gives the call to the first handler whose extensions hold the kind; nothing happens (and nothing is
    // logged) when none does.
    void handle(const std::string& path, FileExtension fileExtension);
    const std::vector<std::shared_ptr<FileHandler>>& handlers() const { return m_handlers; }

private:
    std::vector<std::shared_ptr<FileHandler>> m_handlers;
};
