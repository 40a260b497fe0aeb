// Fills the play table from fuzzed trace files and checks the table and the
// line of every refusal against a plain model of the format: lines end at CR,
// LF or CR LF, the file ends at a Ctrl-Z byte, a line is three strict signed
// 32-bit decimals joined by ",", lines beyond the count are not read and
// missing ones leave zeros.
//
// Input: the count (two bytes, little-endian, of which the low 12 bits count:
// more than the lines of any input, few enough to keep runs fast), then the
// trace file.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input_file.h"
#include "trace/play_table.h"
#include "trace/trace_error.h"
#include "trace/trace_file_pair.h"

namespace {

constexpr std::size_t kHeaderSize = 2;
constexpr std::uint32_t kCountMask = 0xfff;

struct ModelResult {
    std::vector<vellumar::TracePoint> table;
    std::optional<std::size_t> bad_line;
};

bool ParseField(std::string_view text, std::int32_t& value) {
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end;
}

bool ParseLine(std::string_view line, vellumar::TracePoint& point) {
    const std::size_t first = line.find(',');
    if (first == std::string_view::npos) return false;
    const std::size_t second = line.find(',', first + 1);
    if (second == std::string_view::npos) return false;
    return ParseField(line.substr(0, first), point.X) &&
           ParseField(line.substr(first + 1, second - first - 1), point.Y) &&
           ParseField(line.substr(second + 1), point.Buttons);
}

ModelResult Model(std::string_view file, std::uint32_t count) {
    ModelResult result{std::vector<vellumar::TracePoint>(count), std::nullopt};
    file = file.substr(0, file.find('\x1a'));
    std::size_t pos = 0;
    for (std::uint32_t i = 0; i < count && pos < file.size(); ++i) {
        const std::size_t end = std::min(file.find_first_of("\r\n", pos), file.size());
        const std::string_view line = file.substr(pos, end - pos);
        pos = end + (file.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        if (!ParseLine(line, result.table[i])) {
            result.table[i] = {};
            result.bad_line = std::size_t{i} + 1;
            break;
        }
    }
    return result;
}

// The line an error message names ("... line 12: ..."), if any.
std::optional<std::size_t> LineNamedIn(std::string_view message) {
    const std::size_t at = message.find("\" line ");
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t line = 0;
    const char* const first = message.data() + at + 7;
    if (std::from_chars(first, message.data() + message.size(), line).ec != std::errc()) return std::nullopt;
    return line;
}

[[noreturn]] void Disagree(const char* what, std::size_t model, std::size_t reader) {
    std::fprintf(stderr, "play table fill disagrees with the model: %s (model %zu, reader %zu)\n", what,
                 model, reader);
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeaderSize) return -1;
    static vellumar::fuzz::FuzzInputFile input("input.trc");
    const auto count = static_cast<std::uint32_t>((data[0] | (data[1] << 8)) & kCountMask);
    const std::string_view bytes(reinterpret_cast<const char*>(data) + kHeaderSize, size - kHeaderSize);

    const ModelResult expected = Model(bytes, count);
    vellumar::PlayTable table;
    std::optional<std::size_t> bad_line;
    try {
        table = vellumar::ReadPlayTable(input.Write(bytes), count);
    } catch (const vellumar::TraceError& error) {
        bad_line = LineNamedIn(error.what()).value_or(0);
    }
    if (expected.bad_line.has_value() != bad_line.has_value()) {
        Disagree(expected.bad_line ? "the reader accepted a bad line" : "the reader refused a good file",
                 expected.bad_line.value_or(0), bad_line.value_or(0));
    }
    if (bad_line && *bad_line != *expected.bad_line)
        Disagree("the bad line differs", *expected.bad_line, *bad_line);
    if (bad_line) return 0;
    if (table.Count() != count) Disagree("the table size differs from the count", count, table.Count());
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!(table.At(i) == expected.table[i])) Disagree("a record differs at index", i, i);
    }
    // The preview's reader stops at its sample; the last one makes it read the
    // whole file.
    if (count > 0 &&
        !(vellumar::ReadSample(input.Write(bytes), count, count - 1) == expected.table[count - 1])) {
        Disagree("the last sample read alone differs", count - 1, count - 1);
    }
    return 0;
}
