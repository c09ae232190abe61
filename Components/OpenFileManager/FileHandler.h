// A handler of one family of document kinds that the open-file manager dispatches to.
#pragma once

#include <string>
#include <vector>

#include "Components/OpenFileManager/FileExtension.h"

// Called on the main queue; implementations move their work elsewhere themselves.
class FileHandler {
public:
    virtual ~FileHandler() = default;
    // The kinds the handler accepts.
    virtual const std::vector<FileExtension>& extensions() const = 0;
    // Takes the document's local path and its kind and returns at once; the handler reports its own
    // failures (log, dialog, notification).
    virtual void handle(const std::string& path, FileExtension fileExtension) = 0;
};
