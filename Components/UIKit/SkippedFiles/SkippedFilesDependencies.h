// The collaborators the skipped-files screen receives from the application (or the test harness's
// mock, which is all three of provider, manager and migrator).
#pragma once

#include <memory>

#include "Components/UIKit/DataSource/Provider.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesServices.h"
#include "Components/UIKit/Thumbnails/OVThumbnailsProvider.h"

// Value type; each field is fixed once set.
struct SkippedFilesDependencies {
    std::shared_ptr<Provider<SkippedFilesEntry>> skippedFilesProvider;
    std::shared_ptr<SkippedFilesManager> skippedFilesManager;
    std::shared_ptr<UploadingFilesMigrator> uploadingFilesMigrator;
    std::shared_ptr<SkippedFilesFileSystemInteractor> fileSystemInteractor;  // none: open and reveal do nothing
    std::shared_ptr<OVThumbnailsProvider> thumbnailProvider;  // none: the application's provider
};
