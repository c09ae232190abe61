// Large memory copies at full speed on processors whose string moves are slow for some alignments.
//
// On x86-64, glibc copies blocks from a few KiB to a few hundred KiB with `rep movsb` when the processor
// announces fast string moves. On some of them (measured on AMD EPYC guests) that instruction runs up to
// 25 times slower than glibc's vector loop whenever source and destination differ in their alignment to
// 64 bytes, which is the case for about three heap buffers in four: a 64 KiB copy between two strings
// takes 20-40 µs instead of 1.5 µs. Every downloaded range, written block and upload chunk of the daemon
// is copied at least once at these sizes. The switch point can only be set through GLIBC_TUNABLES before
// the C library starts, so the daemon re-executes itself once with it raised above the sizes where glibc
// turns to non-temporal stores: every copy then takes the vector loop or the non-temporal one.
#pragma once

#include <optional>
#include <string>

namespace platform {

// GLIBC_TUNABLES value for `current` (the variable's value, or null when unset) with the string-move
// threshold raised; none when `current` sets that threshold already (the user's choice is kept).
std::optional<std::string> tunablesForVectorCopies(const char* current);

// Whether glibc may copy with `rep movsb` here: an x86-64 processor with enhanced string moves.
bool processorHasFastStringMoves();

// Called first thing in main, before any thread or file is opened: when glibc would copy with string
// moves and GLIBC_TUNABLES leaves the threshold unset, executes `program` (by default this program
// again, by its real path, so that the process keeps its name) with `argv` and the threshold set.
// Returns when nothing is to be done or the exec failed; the process then runs as it is.
void relaunchWithVectorCopies(char** argv, const char* program = nullptr);

// The path to execute this program again: the target of /proc/self/exe, so that the kernel names the new
// image after the program (as `ps`, `top` and `pgrep` show it) and not after the link; /proc/self/exe
// itself when the target cannot be read or was deleted (an update replaced the file).
std::string ownProgramPath();

// Gives the process the name of `argv0`'s last component (at most 15 bytes, as the kernel keeps it) when
// it runs under the name "exe", which an image started through /proc/self/exe gets.
void keepProgramName(const char* argv0);

}  // namespace platform
