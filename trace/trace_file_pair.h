#pragma once

#include <cstdint>
#include <filesystem>

#include "trace/play_table.h"
#include "trace/trace_lines.h"

namespace vellumar {

// Highest sample count a step file may hold: 139 hours at 5 ms. A larger (or
// negative) count is taken for a damaged file rather than honoured with a
// multi-gigabyte allocation.
inline constexpr std::int64_t kMaxStepCount = 100'000'000;

// The files a write really replaced or made.
struct WrittenPair {
    std::filesystem::path trace;
    std::filesystem::path step;
};

// Writes count samples of lines as the trace file (one "X,Y,Buttons" line each,
// CR LF after every line) and then the step file (count and CR LF). Each file
// is written beside the old one under a temporary name and flushed; the trace
// file is complete before the step file is opened. Only when both are on disk
// are they renamed over the old pair, the trace file first and the step file
// straight after, with nothing between the two renames (the folder is made
// durable once, after both), so a failure while writing either file (a full
// disk) leaves the old pair whole and matching, and only a crash between the
// two renames can leave the new trace file beside the old count (which
// LinesBeyondCount then shows). Two writers of one pair at once leave the
// later one's whole: the renames are made under a lock of the folder's (on
// POSIX). A folder, device or pipe where a file goes is
// refused, not replaced. Names resolve as in ResolveCaseInsensitive, so an
// existing "default.trc" is replaced when "Default.trc" is asked for, and the
// names returned are those on disk. Throws TraceError, also when count exceeds
// lines.Count() (then before any file is touched).
WrittenPair WritePair(const TraceLines& lines, std::uint32_t count, const std::filesystem::path& trace_name,
                      const std::filesystem::path& step_name);

// The lines, not blank, that the trace file holds beyond the first count: a
// trace longer than its count promises, as a write cut off between its two
// renames leaves it. Reads the whole file; errors as in ReadPlayTable.
std::uint64_t LinesBeyondCount(const std::filesystem::path& trace_name, std::uint32_t count);

// Whether the step file exists. Names are matched without regard to letter
// case, as on the file systems the format comes from.
bool PairExists(const std::filesystem::path& step_name);

// Reads the count from a step file: leading blanks, tabs and line ends are
// skipped, the following run of characters is a strict decimal number; a file
// of nothing but blanks reads as 0. Throws TraceError when the file cannot be
// read or is not a regular file, the run is not a number (or longer than 32
// characters), or it lies outside 0..kMaxStepCount.
std::uint32_t ReadStepCount(const std::filesystem::path& step_name);

// Reads the samples of a pair for a replay: the trace file's lines, in order,
// up to count of them. A line ends at CR, LF or CR LF; the file ends at its end
// or a Ctrl-Z byte. Lines beyond count are ignored; the samples of lines the
// file does not hold read as 0,0,0 from the table without being stored. Throws
// TraceError naming the file and the line (also for a line longer than
// kMaxLineLength), or naming the file when it is not a regular file. A count
// above kMaxStepCount is refused before anything is read. Memory running out
// is reported as a TraceError saying so, with the count.
PlayTable ReadPlayTable(const std::filesystem::path& trace_name, std::uint32_t count);

// The one sample at index of a pair of count samples, reading the trace file
// only as far as that line (the start position's preview); 0,0,0 when the file
// ends before it. Errors as in ReadPlayTable, for the lines read. index must
// be below count.
TracePoint ReadSample(const std::filesystem::path& trace_name, std::uint32_t count, std::uint32_t index);

// The path to open for name: name itself when it exists, otherwise an entry of
// the same folder whose name differs only in ASCII letter case (the smallest,
// should there be several), otherwise name. The folder part is taken as given.
std::filesystem::path ResolveCaseInsensitive(const std::filesystem::path& name);

}  // namespace vellumar
