/*
 * Opens a marker for writing and sends it one line per write; the object owns the descriptor and
 * closes it when destroyed.
 */
#include "FileSystem/Diagnostics/Profiling/TraceMarkerFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

std::shared_ptr<TraceMarkerFile> TraceMarkerFile::kernelTraceMarker()
{
    // The result is kept even when empty, so a tracefs mounted after the first call isn't noticed.
    static const std::shared_ptr<TraceMarkerFile> marker = [] {
        for (const char* path : {"/sys/kernel/tracing/trace_marker", "/sys/kernel/debug/tracing/trace_marker"})
            if (auto opened = open(path))
                return opened;
        return std::shared_ptr<TraceMarkerFile>();
    }();
    return marker;
}

std::shared_ptr<TraceMarkerFile> TraceMarkerFile::open(const std::filesystem::path& path)
{
    int descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    return std::shared_ptr<TraceMarkerFile>(new TraceMarkerFile(descriptor));
}

TraceMarkerFile::~TraceMarkerFile() { ::close(m_descriptor); }

void TraceMarkerFile::writeLine(std::string_view line) const
{
    // Joined first so that one write carries both; with two, another thread's line could fall
    // between text and newline.
    std::string text(line);
    text += '\n';
    (void)!::write(m_descriptor, text.data(), text.size());
}
