/*
 * Walks the handlers in the order they were appended and stops at the first match, so an earlier
 * handler wins a shared kind.
 */
#include "Components/OpenFileManager/FileHandlerGroup.h"

#include <algorithm>

void FileHandlerGroup::handle(const std::string& path, FileExtension fileExtension)
{
    for (const auto& handler : m_handlers) {
        const auto& kinds = handler->extensions();
        if (std::find(kinds.begin(), kinds.end(), fileExtension) != kinds.end()) {
            handler->handle(path, fileExtension);
            return;
        }
    }
}
