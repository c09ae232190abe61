// The groups of the command tree, each with its commands in registration order, and the root that
// holds them: drives, offline, connected-folders, proxy, logs, settings (auto-launch, sync,
// max-bandwidth, shortcuts, double-click) and help.
#pragma once

#include <memory>

#include "CLI/Executor/CLICommandsExecutor.h"
#include "CLI/Tree/TreeGroup.h"

// What the commands share. The executor outlives the tree.
struct CommandContext {
    CLICommandsExecutor& executor;
    // The user's home folder, under which local folders must lie.
    std::filesystem::path homeFolder;
};

// Stateless builders; each group is filled before it is attached.
struct CommandGroups {
    static std::unique_ptr<TreeGroup> drives(CommandContext& context, const TreeGroup::ActionRunner& runner);
    static std::unique_ptr<TreeGroup> offline(CommandContext& context, const TreeGroup::ActionRunner& runner);
    static std::unique_ptr<TreeGroup> connectedFolders(CommandContext& context, const TreeGroup::ActionRunner& runner);
    static std::unique_ptr<TreeGroup> proxy(CommandContext& context, const TreeGroup::ActionRunner& runner);
    static std::unique_ptr<TreeGroup> logs(CommandContext& context, const TreeGroup::ActionRunner& runner);
    static std::unique_ptr<TreeGroup> settings(CommandContext& context, const TreeGroup::ActionRunner& runner);
    // Attaches every group to the root, then the help entry.
    static void buildRoot(TreeGroup& root, CommandContext& context, const TreeGroup::ActionRunner& runner);
};
