#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "trace/play_table.h"

namespace vellumar::cli {

// The two files of a recording.
struct RecordingFiles {
    std::filesystem::path trace;
    std::filesystem::path step;
};

// The pair NAME stands for: NAME.trc and NAME.stp, where NAME (UTF-8) may end
// in ".trc" or ".stp" already, in either letter case.
RecordingFiles RecordingFilesFor(const std::string& name);

struct LoadedRecording {
    std::uint32_t count = 0;
    PlayTable table;
};

// Reads the pair as a replay does, with the files found under either letter
// case. Throws TraceError with a sentence naming the file (and the line): also
// when there is no step file.
LoadedRecording LoadRecording(const RecordingFiles& files);

// A file's name as the person gave it, for messages.
std::string Shown(const std::filesystem::path& path);

}  // namespace vellumar::cli
