// What a successful action hands back: the page to open (partner integration, view in cloud, share) or
// the copied link (copy link, copy direct link).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Services/UIActionService/Links/CopyLink.h"

// Value type.
struct DKUIActionInfo {
    // The page's absolute address; the empty text when the service's "Location" was not one.
    std::optional<std::string> link;
    std::shared_ptr<const CopyLink> copyLink;
    std::shared_ptr<const CopyLink> copyDirectLink;
};
