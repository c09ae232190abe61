#include "App/Recents/RecentsCommandLineTransfers.h"

#include <future>

RecentsCommandLineTransfers::RecentsCommandLineTransfers(std::shared_ptr<CommandLineTransfers> transfers,
                                                         std::shared_ptr<RecentsFilesProvider> recents)
    : m_transfers(std::move(transfers)), m_recents(std::move(recents))
{
}

Expected<std::vector<std::vector<CommandLineRecentFile>>> RecentsCommandLineTransfers::recentFiles()
{
    using Answer = std::pair<RecentsFilesProvider::Sections, std::optional<Error>>;
    auto promise = std::make_shared<std::promise<Answer>>();
    auto answer = promise->get_future();
    m_recents->load({10, 0}, [promise](RecentsFilesProvider::Sections sections, std::optional<Error> error) {
        promise->set_value({std::move(sections), std::move(error)});
    });
    if (answer.wait_for(kLoadTimeout) != std::future_status::ready)
        return makeUnexpected(Error::make("com.orvane.commandLine.transfers", 1, "The recent files did not load in time."));
    auto [sections, error] = answer.get();
    if (error)
        return makeUnexpected(*error);
    std::vector<std::vector<CommandLineRecentFile>> groups;
    for (const auto& section : sections) {
        auto& group = groups.emplace_back();
        for (const auto& entry : section)
            group.push_back({entry.path(), entry.modifiedAt(), entry.drive() ? entry.drive()->driveName : std::string(),
                             entry.isOnline(), entry.isTransfering(), std::min(entry.progress(), 1.0)});
    }
    return groups;
}
