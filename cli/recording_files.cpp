#include "cli/recording_files.h"

#include <algorithm>
#include <string_view>

#include "trace/os_file.h"
#include "trace/trace_error.h"
#include "trace/trace_file_pair.h"
#include "trace/utf8_path.h"

namespace vellumar::cli {

namespace {

// The ending must be given in lower case, as only the text is folded. Just A to Z are changed, so
// the other bytes of a UTF-8 name are compared as they are.
bool EndsWithIgnoringCase(std::string_view text, std::string_view ending) {
    if (text.size() < ending.size()) return false;
    const std::string_view tail = text.substr(text.size() - ending.size());
    for (std::size_t i = 0; i < ending.size(); ++i) {
        const char c = tail[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != ending[i]) return false;
    }
    return true;
}

}  // namespace

RecordingFiles RecordingFilesFor(const std::string& name) {
    std::string base = name;
    // Only one ending is taken off: "walk.TRC" gives the base "walk", but "walk.trc.stp" gives
    // "walk.trc".
    if (EndsWithIgnoringCase(base, ".trc") || EndsWithIgnoringCase(base, ".stp")) {
        base.resize(base.size() - 4);
    }
    return {Utf8Path(base + ".trc"), Utf8Path(base + ".stp")};
}

LoadedRecording LoadRecording(const RecordingFiles& files) {
    if (!PairExists(files.step)) {
        throw TraceError("No recording \"" + Shown(files.trace) + "\": its step file \"" + Shown(files.step) +
                         "\" does not exist");
    }
    LoadedRecording recording;
    recording.count = ReadStepCount(files.step);
    recording.table = ReadPlayTable(files.trace, recording.count);
    return recording;
}

// A line end in a name would split the one line of a result: a name with a
// control character is shown quoted, its control characters escaped.
std::string Shown(const std::filesystem::path& path) {
    const std::string name = DisplayName(path);
    const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7f'; };
    if (std::none_of(name.begin(), name.end(), control)) return name;
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\r') {
            quoted += "\\r";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (control(c)) {
            static constexpr char kHex[] = "0123456789abcdef";
            quoted += "\\x";
            quoted += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            quoted += kHex[static_cast<unsigned char>(c) & 0xF];
        } else {
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
    }
    return quoted + "\"";
}

}  // namespace vellumar::cli
