/*
 * Packs a file or a folder into a zip archive through libzip. The work runs in two stages: first a
 * list of entry names and file paths is collected, then the archive is opened, each entry is added
 * and the archive is closed. libzip reads the file contents and writes the archive at the close,
 * so the source files must stay in place until then. Failures leave through one helper that wraps
 * a status and a text into an error.
 */
#include "Common/Logger/ZipArchiver.h"

#include <algorithm>
#include <system_error>

#include <zip.h>

namespace fs = std::filesystem;

std::string ArchivingError::description() const
{
    return "Archive failed - code: " + std::to_string(status) + " err: " + errorOutput.value_or("unknown error") +
           " out: " + standardOutput.value_or("no output");
}

Error ArchivingError::toError() const
{
    return Error::make(kDomain, status, description());
}

namespace {
Status fail(int status, std::string errorText)
{
    return makeUnexpected(ArchivingError{status, std::move(errorText), std::nullopt}.toError());
}

// Returns a copy, because the text belongs to the archive's error state; callers must take it
// before they discard the archive.
std::string zipErrorText(zip_t* archive)
{
    const char* text = zip_error_strerror(zip_get_error(archive));
    return text ? text : "unknown libzip error";
}

// Whether the link resolves to an existing item in the root folder or below it.
bool linkStaysInside(const fs::path& link, const fs::path& root)
{
    std::error_code error;
    // Resolving follows all links and needs an existing target, so a dangling link ends in an
    // error and counts as outside.
    fs::path target = fs::canonical(link, error);
    // An empty root has no components to compare and would match any target, so it is refused.
    if (error || root.empty())
        return false;
    // Compares whole path components, not characters. With the root /logs/a, the target /logs/a/b
    // uses up the root and is inside, while /logs/ab differs at the last component and is outside.
    auto [rootEnd, targetEnd] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    return rootEnd == root.end();
}
}

Status ZipArchiver::archive(const fs::path& source, const fs::path& archivePath,
                            const std::vector<std::string>& options) const
{
    bool recursive = std::find(options.begin(), options.end(), "-r") != options.end();
    bool junkPaths = std::find(options.begin(), options.end(), "-j") != options.end();
    fs::path folder = source.parent_path();
    fs::path archiveFile = folder / archivePath.filename();

    std::error_code ec;
    auto status = fs::status(source, ec);
    if (ec || !fs::exists(status))
        return fail(kNothingToDo, "zip error: Nothing to do! (" + archiveFile.filename().string() + ")");

    // (entry name, file path); an empty file path is a folder entry.
    std::vector<std::pair<std::string, fs::path>> entries;
    if (fs::is_directory(status)) {
        if (!junkPaths)
            entries.emplace_back(source.filename().string() + "/", fs::path{});
        // Without "-r" the contents of the folder are not visited.
        if (recursive) {
            // Resolved like the link targets it is compared with. If that fails the root is empty
            // and links are left out.
            const fs::path root = fs::canonical(source, ec);
            for (fs::recursive_directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
                std::error_code entryError;
                if (it->is_symlink(entryError) && !linkStaysInside(it->path(), root))
                    continue;  // never archive what a link reaches outside the folder
                // This test follows links, but the iterator by default does not descend into a
                // linked folder, so such a link becomes a bare folder entry.
                bool isFolder = it->is_directory(entryError);
                if (junkPaths) {
                    if (!isFolder)
                        entries.emplace_back(it->path().filename().string(), it->path());
                    continue;
                }
                // Lexical: a link inside the folder keeps its own name (fs::relative would name it after its target).
                std::string name = it->path().lexically_relative(folder).generic_string();
                // For the source /logs/app, a subfolder x is stored as "app/x/" with an empty
                // path, and a file in it as "app/x/a.log" with its real path.
                entries.emplace_back(isFolder ? name + "/" : name, isFolder ? fs::path{} : it->path());
            }
        }
    } else {
        std::string name = junkPaths ? source.filename().string() : fs::relative(source, folder).generic_string();
        entries.emplace_back(name, source);
    }

    int openError = 0;
    // Creates the archive if it is missing; an existing one is opened with its entries kept.
    zip_t* archive = zip_open(archiveFile.c_str(), ZIP_CREATE, &openError);
    if (!archive) {
        zip_error_t error;
        // A failed open gives no archive to ask for the error, so the text is made from the code
        // in a local error object, which is released once the text is copied.
        zip_error_init_with_code(&error, openError);
        std::string text = std::string("zip error: Could not create output file (") + archiveFile.filename().string() +
                           "): " + zip_error_strerror(&error);
        zip_error_fini(&error);
        return fail(kCannotCreate, text);
    }
    for (auto& [name, path] : entries) {
        if (path.empty()) {
            // Adding a folder fails when its entry already exists, as on an update, so it is an
            // error only if the name cannot be found either.
            if (zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8) < 0 && zip_name_locate(archive, name.c_str(), 0) < 0) {
                std::string text = "zip error: " + zipErrorText(archive);
                zip_discard(archive);
                return fail(kWriteFailed, text);
            }
            continue;
        }
        zip_source_t* data = zip_source_file(archive, path.c_str(), 0, -1);
        if (!data || zip_file_add(archive, name.c_str(), data, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            std::string text = "zip warning: could not open for reading: " + path.filename().string() + ": " +
                               zipErrorText(archive);
            // A successful add takes ownership of the source. After a failed one it still belongs
            // to this method and must be freed.
            if (data)
                zip_source_free(data);
            zip_discard(archive);
            return fail(kCannotRead, text);
        }
    }
    if (zip_close(archive) < 0) {
        std::string text = "zip error: " + zipErrorText(archive);
        // A failed close leaves the archive handle open, so it still has to be discarded.
        zip_discard(archive);
        fs::remove(archiveFile, ec);
        return fail(kWriteFailed, text);
    }
    return {};
}
