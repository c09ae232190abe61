// Where signposts go: a file that takes one line per write, in practice the kernel's trace marker
// (tracefs "trace_marker"), whose lines a tracing session records with their time stamps and a timeline
// tool (trace-cmd, KernelShark, Perfetto) shows beside the system's own events. Without tracefs, or
// without the right to write it, there is no marker and nothing is marked.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

// Thread-safe: all methods (each line is one write(2), which the kernel keeps whole).
class TraceMarkerFile {
public:
    // The tracefs marker ("/sys/kernel/tracing/trace_marker", else the one under debugfs), opened once per
    // process; none when neither can be written.
    static std::shared_ptr<TraceMarkerFile> kernelTraceMarker();
    // The file at `path`, opened for appending; none when it cannot be opened for writing.
    static std::shared_ptr<TraceMarkerFile> open(const std::filesystem::path& path);
    ~TraceMarkerFile();
    TraceMarkerFile(const TraceMarkerFile&) = delete;
    TraceMarkerFile& operator=(const TraceMarkerFile&) = delete;

    // Writes the line and a newline; a failed write is dropped (a marker never holds up the caller).
    void writeLine(std::string_view line) const;

private:
    explicit TraceMarkerFile(int descriptor) : m_descriptor(descriptor) {}

    // Set once in the constructor.
    const int m_descriptor;
};
