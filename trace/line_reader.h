#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "trace/os_file.h"

namespace vellumar {

// Splits a text file into lines while reading it in large blocks. A line ends
// at CR, at LF (files edited on Linux) or at CR LF; the file ends at its
// physical end or at the first Ctrl-Z byte. A last line without a line end
// still counts. A line longer than a block makes the buffer grow, so no line
// is ever cut.
class LineReader {
public:
    explicit LineReader(OsFile& file);

    // Sets line to the next line without its line end, valid until the next
    // call. Returns false at the end of the file.
    bool Next(std::string_view& line);

private:
    // Keeps the unfinished line from pos_ on and reads more behind it; sets
    // at_end_ when nothing more can be read.
    void Refill();

    OsFile& file_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool at_end_ = false;
    bool skip_lf_ = false;
};

}  // namespace vellumar
