#include "CLI/Tree/TreeGroup.h"

#include "CLI/Output/TerminalColors.h"

namespace {

constexpr const char* kIndent = "    ";

}  // namespace

std::vector<std::string> TreeCommand::treeBlock(bool colors) const
{
    std::vector<std::string> lines;
    if (!name.empty())
        lines.push_back(TerminalColors::paint(name, TerminalColors::kGreen, colors) + (details ? " - " + *details : ""));
    for (const auto& command : commands)
        for (const auto& line : command.treeBlock(colors))
            lines.push_back(kIndent + line);
    auto section = [&](BoxedArgumentDescriptor::Kind kind, const char* heading) {
        bool any = false;
        for (const auto& descriptor : descriptors) {
            if (descriptor.type != kind)
                continue;
            if (!any)
                lines.push_back(std::string(kIndent) + heading);
            any = true;
            std::string line = std::string(kIndent) + kIndent;
            if (kind == BoxedArgumentDescriptor::Kind::argument) {
                line += TerminalColors::paint(descriptor.name, TerminalColors::kBlue, colors);
            } else {
                line += TerminalColors::paint("--" + descriptor.name, TerminalColors::kBlue, colors);
                if (descriptor.defaultValue)
                    line += " [default: " + *descriptor.defaultValue + "]";
            }
            if (descriptor.description)
                line += " - " + *descriptor.description;
            lines.push_back(line);
        }
        if (any)
            lines.push_back("");
    };
    section(BoxedArgumentDescriptor::Kind::argument, "Arguments:");
    section(BoxedArgumentDescriptor::Kind::option, "Options:");
    return lines;
}

CommandSpec::CommandSpec(CLI::App* command, std::vector<BoxedArgumentDescriptor>& descriptors,
                         std::deque<std::string>& texts, std::deque<int64_t>& integers, std::deque<bool>& flags)
    : m_command(command), m_descriptors(descriptors), m_texts(texts), m_integers(integers), m_flags(flags)
{
}

std::string& CommandSpec::textOption(const std::string& name, const std::string& help)
{
    auto& value = m_texts.emplace_back();
    m_command->add_option("--" + name, value, help);
    m_descriptors.push_back({name, help, std::string(), BoxedArgumentDescriptor::Kind::option});
    return value;
}

int64_t& CommandSpec::integerOption(const std::string& name, const std::string& help, int64_t defaultValue)
{
    auto& value = m_integers.emplace_back(defaultValue);
    m_command->add_option("--" + name, value, help);
    m_descriptors.push_back({name, help, std::to_string(defaultValue), BoxedArgumentDescriptor::Kind::option});
    return value;
}

bool& CommandSpec::flag(const std::string& name, const std::string& help)
{
    auto& value = m_flags.emplace_back(false);
    m_command->add_flag("--" + name, value, help);
    m_descriptors.push_back({name, help, std::string("false"), BoxedArgumentDescriptor::Kind::option});
    return value;
}

std::string& CommandSpec::textArgument(const std::string& name, const std::string& help)
{
    auto& value = m_texts.emplace_back();
    m_command->add_option(name, value, help)->required();
    m_descriptors.push_back({name, help, std::nullopt, BoxedArgumentDescriptor::Kind::argument});
    return value;
}

int64_t& CommandSpec::integerArgument(const std::string& name, const std::string& help)
{
    auto& value = m_integers.emplace_back(0);
    m_command->add_option(name, value, help)->required();
    m_descriptors.push_back({name, help, std::nullopt, BoxedArgumentDescriptor::Kind::argument});
    return value;
}

std::string& CommandSpec::unlistedTextArgument(const std::string& name)
{
    auto& value = m_texts.emplace_back();
    m_command->add_option(name, value)->required();
    return value;
}

TreeGroup::TreeGroup(CLI::App& root, ActionRunner runner)
    : m_group(&root), m_runner(std::move(runner))
{
    m_group->require_subcommand(1);
}

TreeGroup::TreeGroup(const std::string& name, ActionRunner runner)
    : m_name(name)
    , m_ownedGroup(std::make_shared<CLI::App>("", name))
    , m_group(m_ownedGroup.get())
    , m_runner(std::move(runner))
{
    m_group->require_subcommand(1);
}

void TreeGroup::addCommand(const std::string& name, const std::string& details, const Definition& definition)
{
    CLI::App* command = m_group->add_subcommand(name, details);
    TreeCommand entry{name, details, {}, {}};
    CommandSpec spec(command, entry.descriptors, m_texts, m_integers, m_flags);
    Action action = definition(spec);
    command->callback([action, runner = m_runner] { runner(action); });
    m_commands.push_back(std::move(entry));
}

void TreeGroup::addGroup(std::unique_ptr<TreeGroup> group)
{
    m_group->add_subcommand(group->m_ownedGroup);
    m_commands.push_back(TreeCommand{group->m_name, std::nullopt, {}, group->m_commands});
    m_subgroups[group->m_name] = std::move(group);
}

void TreeGroup::addHelpEntry()
{
    m_group->add_subcommand("help");
    m_commands.push_back(TreeCommand{"help", std::nullopt, {}, {}});
}

const TreeGroup* TreeGroup::helpLevel(const std::vector<std::string>& words) const
{
    const TreeGroup* level = this;
    size_t at = 0;
    while (level) {
        if (words.size() - at == 1 && words[at] == "help")
            return level;
        if (at >= words.size())
            return nullptr;
        auto found = level->m_subgroups.find(words[at]);
        if (found == level->m_subgroups.end())
            return nullptr;
        level = found->second.get();
        ++at;
    }
    return nullptr;
}

std::string TreeGroup::helpDescription(const std::vector<std::string>& arguments, bool colors) const
{
    std::string usage = std::string(kIndent) + "$ ";
    for (size_t i = 0; i < arguments.size(); ++i)
        usage += (i > 0 ? " " : "") + arguments[i];
    TreeCommand command{"", std::nullopt, {}, m_commands};
    std::string block;
    auto lines = command.treeBlock(colors);
    for (size_t i = 0; i < lines.size(); ++i)
        block += (i > 0 ? "\n" : "") + lines[i];
    std::vector<std::string> parts{"Usage:", "", usage, "", "Commands:", "", block, ""};
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i > 0 ? "\n" : "") + parts[i];
    return text;
}
