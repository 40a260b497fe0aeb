// Reads fuzzed step files and checks every answer against a plain model of
// the format: the count is the first run of printable characters after
// blanks, tabs and line ends, a strict decimal number from 0 to
// kMaxStepCount; the file ends at a Ctrl-Z byte. The input is the step file.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "fuzz/fuzz_input_file.h"
#include "trace/trace_error.h"
#include "trace/trace_file_pair.h"

namespace {

constexpr std::size_t kLongestRun = 32;

bool IsRunCharacter(char c) { return c > ' ' && c < '\x7f'; }

// The count the file holds, or nothing when it must be refused.
std::optional<std::uint32_t> ModelCount(std::string_view file) {
    file = file.substr(0, file.find('\x1a'));
    const std::size_t start = file.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return 0U;
    std::size_t stop = start;
    while (stop < file.size() && IsRunCharacter(file[stop])) ++stop;
    std::string_view digits = file.substr(start, stop - start);
    if (digits.empty() || digits.size() > kLongestRun) return std::nullopt;
    const bool negative = digits.front() == '-';
    if (negative) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value > vellumar::kMaxStepCount ? value : value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if ((negative && value != 0) || value > vellumar::kMaxStepCount) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

[[noreturn]] void Disagree(const char* what, std::int64_t model, std::int64_t reader) {
    std::fprintf(stderr, "step file reader disagrees with the model: %s (model %lld, reader %lld)\n", what,
                 static_cast<long long>(model), static_cast<long long>(reader));
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vellumar::fuzz::FuzzInputFile input("input.stp");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::optional<std::uint32_t> expected = ModelCount(bytes);
    std::optional<std::uint32_t> read;
    try {
        read = vellumar::ReadStepCount(input.Write(bytes));
    } catch (const vellumar::TraceError&) {}
    if (expected.has_value() != read.has_value()) {
        Disagree(expected ? "the reader refused a good file" : "the reader accepted a bad file",
                 expected.value_or(-1), read.value_or(-1));
    }
    if (expected && *expected != *read) Disagree("the counts differ", *expected, *read);
    return 0;
}
