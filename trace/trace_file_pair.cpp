#include "trace/trace_file_pair.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include "trace/atomic_file_writer.h"
#include "trace/line_reader.h"
#include "trace/message_text.h"
#include "trace/os_file.h"
#include "trace/sample_line.h"
#include "trace/strict_decimal.h"
#include "trace/trace_error.h"

namespace vellumar {

namespace {

constexpr std::size_t kWriteBlockSize = std::size_t{1} << 20;
constexpr std::size_t kMaxCountRun = 32;

// Formats lines into a 1 MiB block that goes to writer whenever it fills, so the text of a long
// recording is never held whole. The caller must have checked count, since At throws beyond
// Count().
void WriteTraceLines(const TraceLines& lines, std::uint32_t count, AtomicFileWriter& writer) {
    std::vector<char> block(kWriteBlockSize);
    std::size_t used = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The longest line is 35 characters plus CR LF, so with fewer than 37 bytes left the block
        // goes out first; the two line-end bytes below are stored without a check of their own.
        if (block.size() - used < kMaxSampleLineLength + 2) {
            writer.Write(block.data(), used);
            used = 0;
        }
        used += FormatSampleLine(lines.At(i), block.data() + used);
        block[used++] = '\r';
        block[used++] = '\n';
    }
    // The partly filled last block; with a count of 0 this is an empty write.
    writer.Write(block.data(), used);
}

void WriteStepCount(std::uint32_t count, AtomicFileWriter& writer) {
    // A 32-bit count has at most ten digits, so with CR LF no more than 12 bytes are used.
    char text[16];
    char* end = std::to_chars(text, text + sizeof text, count).ptr;
    *end++ = '\r';
    *end++ = '\n';
    writer.Write(text, static_cast<std::size_t>(end - text));
}

[[noreturn]] void ThrowInvalidStepFile(const std::string& display_name, const std::string& reason) {
    throw TraceError("\"" + display_name + "\" is not a valid step file: " + reason);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The count is the first run of printable characters; line ends and blanks
// before it are skipped.
std::optional<std::string_view> FindCountRun(LineReader& reader, const std::string& display_name) {
    std::string_view line;
    while (reader.Next(line)) {
        std::size_t start = 0;
        while (start < line.size() && IsBlank(line[start])) {
            ++start;
        }
        if (start == line.size()) {
            continue;
        }
        std::size_t stop = start;
        // A blank, a control character or DEL ends the run, and the rest of the line is ignored:
        // "12 abc" gives "12".
        while (stop < line.size() && line[stop] > ' ' && line[stop] != '\x7f') {
            ++stop;
        }
        if (stop == start) {
            ThrowInvalidStepFile(display_name, "it does not start with a number");
        }
        if (stop - start > kMaxCountRun) {
            ThrowInvalidStepFile(display_name, QuotedForMessage(line.substr(start, stop - start)) +
                                                   " is too long to be a sample count");
        }
        return line.substr(start, stop - start);
    }
    // No line held anything but blanks; ReadStepCount turns this into 0.
    return std::nullopt;
}

void RefuseImpossibleCount(const std::filesystem::path& trace_name, std::uint32_t count) {
    if (count > kMaxStepCount) {
        throw TraceError("Cannot read \"" + DisplayName(trace_name) + "\": " + std::to_string(count) +
                         " samples are more than " + std::to_string(kMaxStepCount));
    }
}

// Parses the trace file's lines in order, at most count of them, handing each
// sample to take until it answers false.
template <typename Take>
void ForEachSample(const std::filesystem::path& trace_name, std::uint32_t count, Take&& take) {
    const std::filesystem::path path = ResolveCaseInsensitive(trace_name);
    const std::string display_name = DisplayName(path);
    OsFile file = OsFile::OpenForReading(path, display_name);
    LineReader reader(file);
    std::string_view line;
    // The limit is tested before Next, so no line after the last wanted one is parsed, and a
    // malformed one there raises no error.
    for (std::uint32_t i = 0; i < count && reader.Next(line); ++i) {
        if (!take(ParseSampleLine(line, display_name, std::size_t{i} + 1))) return;
    }
}

// Held across a pair's two renames: two writers of one name (two recordings,
// or the window's Stop beside a recording of the command line) then never
// interleave them, and the pair left is whole, the later writer's. The lock
// is the folder's own, so no file is added beside the pair; it is held for
// no longer than two renames, so a second writer only waits that long.
class PairRenameLock {
public:
    explicit PairRenameLock(const std::filesystem::path& file) {
#ifndef _WIN32
        const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {}
        }
#else
        (void)file;
#endif
    }
    ~PairRenameLock() {
#ifndef _WIN32
        if (fd_ >= 0) ::close(fd_);
#endif
    }
    PairRenameLock(const PairRenameLock&) = delete;
    PairRenameLock& operator=(const PairRenameLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace

WrittenPair WritePair(const TraceLines& lines, std::uint32_t count, const std::filesystem::path& trace_name,
                      const std::filesystem::path& step_name) {
    if (count > lines.Count()) {
        throw TraceError("Cannot write \"" + DisplayName(trace_name) + "\": the recording holds " +
                         std::to_string(lines.Count()) + " samples, not " + std::to_string(count));
    }
    WrittenPair written{ResolveCaseInsensitive(trace_name), ResolveCaseInsensitive(step_name)};
    AtomicFileWriter trace_file(written.trace);
    WriteTraceLines(lines, count, trace_file);
    trace_file.Finish();
    AtomicFileWriter step_file(written.step);
    WriteStepCount(count, step_file);
    step_file.Finish();
    // Both files are complete and on disk; only a failing rename, which needs no
    // space, or a crash between the two renames can still come between the new
    // trace file and its count.
    const PairRenameLock lock(written.step);
    trace_file.CommitWithoutFolderSync();
    step_file.Commit();
    return written;
}

std::uint64_t LinesBeyondCount(const std::filesystem::path& trace_name, std::uint32_t count) {
    const std::filesystem::path path = ResolveCaseInsensitive(trace_name);
    OsFile file = OsFile::OpenForReading(path, DisplayName(path));
    LineReader reader(file);
    std::string_view line;
    std::uint64_t read = 0;
    std::uint64_t beyond = 0;
    while (reader.Next(line)) {
        // The left operand runs for every line, so read counts blank lines too. With a count of 3
        // and five lines, the last one blank, the result is 1. Lines are not parsed, so malformed
        // ones count as well.
        if (read++ >= count && line.find_first_not_of(" \t") != std::string_view::npos) ++beyond;
    }
    return beyond;
}

bool PairExists(const std::filesystem::path& step_name) {
    std::error_code error;
    // An error in this last lookup answers false instead of throwing.
    return std::filesystem::exists(ResolveCaseInsensitive(step_name), error);
}

std::uint32_t ReadStepCount(const std::filesystem::path& step_name) {
    const std::filesystem::path path = ResolveCaseInsensitive(step_name);
    const std::string display_name = DisplayName(path);
    OsFile file = OsFile::OpenForReading(path, display_name);
    LineReader reader(file);
    const std::optional<std::string_view> found = FindCountRun(reader, display_name);
    if (!found) {
        return 0;
    }
    const std::string_view run = *found;
    std::int32_t value = 0;
    const DecimalStatus status = ParseStrictInt32(run, value);
    const std::string quoted = QuotedForMessage(run);
    if (status == DecimalStatus::kNotANumber) {
        ThrowInvalidStepFile(display_name, quoted + " is not a number");
    }
    // A number too long for 32 bits is still told apart by its sign.
    const bool negative = status == DecimalStatus::kOutOfRange ? run.front() == '-' : value < 0;
    // "-0" parses to the value 0, so it passes as a count of 0.
    if (negative) {
        ThrowInvalidStepFile(display_name, "the sample count " + quoted + " is negative");
    }
    // The status has to be tested as well, because value is still 0 after an out-of-range run such
    // as "99999999999".
    if (status == DecimalStatus::kOutOfRange || value > kMaxStepCount) {
        ThrowInvalidStepFile(display_name,
                             "the sample count " + quoted + " is more than " + std::to_string(kMaxStepCount));
    }
    return static_cast<std::uint32_t>(value);
}

PlayTable ReadPlayTable(const std::filesystem::path& trace_name, std::uint32_t count) {
    RefuseImpossibleCount(trace_name, count);
    // No chunk is allocated yet; Append does that as lines arrive, which is why the try block
    // surrounds the reading.
    PlayTable table(count);
    try {
        ForEachSample(trace_name, count, [&](const TracePoint& point) {
            table.Append(point);
            return true;
        });
    } catch (const std::bad_alloc&) {
        throw TraceError("Not enough memory to replay " + WithThousandsSeparators(count) +
                         " samples: the system refused the memory to hold the table of \"" +
                         DisplayName(trace_name) + "\".");
    }
    return table;
}

TracePoint ReadSample(const std::filesystem::path& trace_name, std::uint32_t count, std::uint32_t index) {
    RefuseImpossibleCount(trace_name, count);
    TracePoint sample;
    std::uint32_t read = 0;
    // For index 2 the limit is 3: the third call finds read at 2, keeps the point and answers
    // false. Earlier lines are parsed too, so a malformed one among them throws. If the file ends
    // sooner, sample keeps its zeros.
    ForEachSample(trace_name, std::min(count, index + 1), [&](const TracePoint& point) {
        if (read++ == index) sample = point;
        return read <= index;
    });
    return sample;
}

}  // namespace vellumar
