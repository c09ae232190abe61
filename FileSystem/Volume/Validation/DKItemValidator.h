// One check of a rename or move; the move-item handler asks its validators in order.
#pragma once

#include <string>

#include "FileSystem/Volume/VFS/DKApplicationProviderProtocol.h"
#include "Platform/Error.h"

class DKItemValidator {
public:
    virtual ~DKItemValidator() = default;
    // True to allow; on refusal fills `error` (when given) with the POSIX-domain error -1.
    virtual bool validate(const std::string& source, const std::string& destination, Error* error,
                          const DKApplicationInformation& application) = 0;
};
