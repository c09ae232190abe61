// One group of the command tree: the parser's group to which commands and sub-groups are registered,
// and a mirror of what was registered, which the tree help walks. A sub-group is filled completely
// before it is attached (attaching copies its entries).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "CLI/Executor/CLICommand.h"

// Value type: one argument, option or flag, kept for the help only.
struct BoxedArgumentDescriptor {
    enum class Kind { argument, option };
    std::string name;  // without hyphens
    std::optional<std::string> description;
    std::optional<std::string> defaultValue;
    Kind type = Kind::argument;
};

// Value type: one entry of the mirror.
struct TreeCommand {
    std::string name;
    std::optional<std::string> details;
    std::vector<BoxedArgumentDescriptor> descriptors;
    std::vector<TreeCommand> commands;

    // The lines of this entry's tree block (colours on or off).
    std::vector<std::string> treeBlock(bool colors) const;
};

// Declares the arguments, options and flags of one command, in the order the help lists them. The
// references returned stay valid as long as the group lives; the parser fills them before the action.
class CommandSpec {
public:
    CommandSpec(CLI::App* command, std::vector<BoxedArgumentDescriptor>& descriptors, std::deque<std::string>& texts,
                std::deque<int64_t>& integers, std::deque<bool>& flags);

    std::string& textOption(const std::string& name, const std::string& help);
    int64_t& integerOption(const std::string& name, const std::string& help, int64_t defaultValue);
    bool& flag(const std::string& name, const std::string& help);
    std::string& textArgument(const std::string& name, const std::string& help);
    int64_t& integerArgument(const std::string& name, const std::string& help);
    // A positional value the help does not list (the mode of the "set" commands).
    std::string& unlistedTextArgument(const std::string& name);

private:
    CLI::App* m_command;
    std::vector<BoxedArgumentDescriptor>& m_descriptors;
    std::deque<std::string>& m_texts;
    std::deque<int64_t>& m_integers;
    std::deque<bool>& m_flags;
};

// Owner: the tool's entry (std::unique_ptr, never moved once commands are added). Thread: main thread.
class TreeGroup {
public:
    using Action = std::function<Expected<CommandPayload>()>;
    // Runs an action, prints its outcome and keeps the exit status (the tool's entry owns it).
    using ActionRunner = std::function<void(const Action&)>;
    using Definition = std::function<Action(CommandSpec&)>;

    // The root: wraps the parser's root group.
    TreeGroup(CLI::App& root, ActionRunner runner);
    // A sub-group of that name, attached later with addGroup.
    TreeGroup(const std::string& name, ActionRunner runner);

    void addCommand(const std::string& name, const std::string& details, const Definition& definition);
    void addGroup(std::unique_ptr<TreeGroup> group);
    void addHelpEntry();

    const std::string& name() const { return m_name; }
    const std::vector<TreeCommand>& commands() const { return m_commands; }
    // The group whose help the remaining words ask for ("help" the only word left at that level), or none.
    const TreeGroup* helpLevel(const std::vector<std::string>& words) const;
    // The whole help text (without the final line feed); arguments: the process arguments.
    std::string helpDescription(const std::vector<std::string>& arguments, bool colors) const;

private:
    // Set once in the constructor.
    std::string m_name;
    std::shared_ptr<CLI::App> m_ownedGroup;  // a sub-group until it is attached (shared with the parser)
    CLI::App* m_group = nullptr;
    ActionRunner m_runner;
    // Main thread only.
    std::vector<TreeCommand> m_commands;
    std::map<std::string, std::unique_ptr<TreeGroup>> m_subgroups;
    std::deque<std::string> m_texts;
    std::deque<int64_t> m_integers;
    std::deque<bool> m_flags;
};
