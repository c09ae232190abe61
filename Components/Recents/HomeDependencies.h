// What the home tab's recents list is given by the application (or the test harness): the provider of
// its entries and the collaborators of its row actions.
#pragma once

#include <memory>

#include "Components/Recents/RecentsEntry.h"
#include "Components/Recents/RecentsViewModel.h"
#include "Components/UIKit/DataSource/Provider.h"

// Value type; the references are shared with the services' owners.
struct HomeDependencies {
    std::shared_ptr<Provider<RecentsEntry>> recentsProvider;
    RecentsViewModel::Collaborators viewModel;
};
