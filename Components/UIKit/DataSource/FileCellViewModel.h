// The shared model of a file or folder row: the folder that holds the item, its name, the thumbnail the
// row's icon loads, and the icon's optional tooltip.
#pragma once

#include <memory>
#include <optional>
#include <string>

class Thumbnail;

struct FileCellViewModel {
    std::string path;
    std::string name;
    std::shared_ptr<Thumbnail> thumbnail;  // none: the placeholder stays
    std::optional<std::string> thumbnailTooltip;
};
