#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace vellumar::cli {

// Where a run stands, for the line that shows it.
struct Progress {
    // Samples done in this pass and the pass's whole.
    std::uint32_t position = 0;
    std::uint32_t total = 0;
    // From 1; passes 0 goes on until stopped.
    std::uint32_t pass = 1;
    std::uint32_t passes = 1;
    int interval_ms = 20;
};

// What is left at the interval: the rest of this pass and the passes after
// it, each of which spends one more tick on its wrap. Nothing for a run that
// goes on until stopped.
std::uint64_t MillisecondsLeft(const Progress& progress);

// "[#########...............]  1,234 / 5,000  pass 1 of 2  0:24 left"
std::string ProgressText(const Progress& progress);

// One line on a terminal, redrawn in place: every Show overwrites the last.
class ProgressLine {
public:
    explicit ProgressLine(std::ostream& terminal) : terminal_(terminal) {}
    void Show(const std::string& text);
    // Moves below the line, so what follows starts on a line of its own.
    void End();

private:
    std::ostream& terminal_;
    std::size_t shown_length_ = 0;
    bool shown_ = false;
};

}  // namespace vellumar::cli
