/*
 * Turns text tables of loaded kernel extensions into DKKextInfo records. The constructor reads the
 * module list once and hands it to processProcModules, which adds version texts from the
 * per-module folders; it then picks the third-party subset out of the result. Both lists share the
 * same record objects. processRawCommandOutput is a separate static parser that the constructor
 * does not use. Both parsers skip a line they cannot read and carry on, so one odd line never
 * empties the list.
 */
#include "Common/KernelExtensionUtilities/DKKextstatWrapper.h"

#include <charconv>
#include <sstream>

#include "Platform/FileSystem/AtomicFile.h"

namespace {

std::vector<std::string> blankSeparatedPieces(const std::string& line)
{
    std::vector<std::string> pieces;
    std::istringstream stream(line);
    std::string piece;
    while (stream >> piece)
        pieces.push_back(piece);
    return pieces;
}

// Accepts only text that is a number from end to end: "12" gives 12, while "12a", an empty text or
// a value too large for long gives none. Both parsers rely on this to drop heading lines.
std::optional<long> parseInteger(const std::string& text)
{
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string withoutParentheses(std::string text)
{
    std::erase(text, '(');
    std::erase(text, ')');
    return text;
}

// A missing or unreadable file gives the empty text, which is normal here because not every module
// provides both files. Trailing blanks and carriage returns are cut so that the value compares
// cleanly.
std::string firstLineOf(const std::filesystem::path& path)
{
    auto contents = readWholeFile(path);
    if (!contents)
        return "";
    std::string line = contents->substr(0, contents->find('\n'));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
        line.pop_back();
    return line;
}

}  // namespace

DKKextstatWrapper::DKKextstatWrapper(std::shared_ptr<DKShellRunnerProtocol> shellRunner, KernelModuleSources sources)
    : m_shellRunner(std::move(shellRunner))
{
    m_loadedKernelExtensions = processProcModules(readWholeFile(sources.procModules).value_or(""), sources.sysModule);
    for (const auto& info : m_loadedKernelExtensions)
        if (info->isThirdParty())
            m_loadedThirdPartyKernelExtensions.push_back(info);
}

DKKextstatWrapper::KextList DKKextstatWrapper::processRawCommandOutput(const std::string& output)
{
    KextList list;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        auto pieces = blankSeparatedPieces(line);
        // Pieces up to index 7 are read below, so at least 8 are needed; further pieces, the
        // linked extensions, are ignored.
        if (pieces.size() <= 7)
            continue;
        auto index = parseInteger(pieces[0]);
        auto refs = parseInteger(pieces[1]);
        if (!index || !refs)
            continue;
        list.push_back(DKKextInfo::infoWithKextIndex(*index, *refs, pieces[2], pieces[3], pieces[4], pieces[5],
                                                     withoutParentheses(pieces[6]), pieces[7]));
    }
    return list;
}

DKKextstatWrapper::KextList DKKextstatWrapper::processProcModules(const std::string& procModules,
                                                                  const std::filesystem::path& sysModule)
{
    KextList list;
    std::istringstream lines(procModules);
    std::string line;
    long index = 0;
    while (std::getline(lines, line)) {
        auto pieces = blankSeparatedPieces(line);
        // The taint piece is optional, so 6 pieces suffice. "fuse 176128 3 - Live 0x0 (OE)" has 7:
        // size 176128, refs 3, address 0x0, and the "O" marks it as built out of tree.
        if (pieces.size() < 6)
            continue;
        auto refs = parseInteger(pieces[2]);
        if (!refs)
            continue;
        const std::string& name = pieces[0];
        // A module name is one path component; anything else is not a line of this file.
        if (name.find('/') != std::string::npos || name == "." || name == "..")
            continue;
        const bool outOfTree = pieces.size() > 6 && pieces[6].find('O') != std::string::npos;
        // The index grows only for accepted lines, so skipped lines leave no gap in the numbering.
        list.push_back(std::make_shared<DKKextInfo>(++index, *refs, pieces[5], pieces[1], pieces[1], name,
                                                    firstLineOf(sysModule / name / "version"),
                                                    firstLineOf(sysModule / name / "srcversion"), outOfTree));
    }
    return list;
}
