// What a support-log upload and its e-mail are made with: the drive whose device obtained the support
// token, and that token.
#pragma once

#include <memory>

#include "Common/Models/Drive.h"
#include "Common/Models/SupportToken.h"

struct SupportMetadata {
    std::shared_ptr<const Drive> drive;  // always present
    SupportToken token;
};
