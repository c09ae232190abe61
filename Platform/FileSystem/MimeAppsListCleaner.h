// Edits the user's mimeapps.list as text, line by line, so that every line it does not change (comments,
// other programs' defaults, unknown sections) stays byte for byte. Taking an entry out: every association
// that names it loses that entry and a line left without entries goes. Putting an entry first: the type's
// line in a section names the entry ahead of the programs it named before, which stay behind it, so that
// taking the entry out again gives the line back as it was.
#pragma once

#include <optional>
#include <set>
#include <string>

// Stateless.
class MimeAppsListCleaner {
public:
    // The list without the entry; unchanged text when it does not name the entry. With `types`, only the
    // lines of those types change.
    static std::string withoutEntry(const std::string& list, const std::string& entryName,
                                    const std::set<std::string>& types = {});
    // The list whose line of `type` in `section` ("Default Applications", "Added Associations") names the
    // entry first, then the entries it named before (without the entry). A missing line is added at the end
    // of the section, a missing section at the end of the list.
    static std::string withEntryFirst(const std::string& list, const std::string& section, const std::string& type,
                                      const std::string& entryName);
};
