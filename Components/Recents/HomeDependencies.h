// What the home tab's recents list is given by the application (or the test harness): the provider of
// its entries, the collaborators of its row actions and the pictures of image rows.
#pragma once

#include <memory>

#include "Components/Recents/RecentsEntry.h"
#include "Components/Recents/RecentsViewModel.h"
#include "Components/UIKit/DataSource/Provider.h"
#include "Components/UIKit/Thumbnails/OVThumbnailsProvider.h"

// Value type; the references are shared with the services' owners.
struct HomeDependencies {
    std::shared_ptr<Provider<RecentsEntry>> recentsProvider;
    RecentsViewModel::Collaborators viewModel;
    std::shared_ptr<OVThumbnailsProvider> thumbnailProvider;  // none: every row shows its kind's icon
};
