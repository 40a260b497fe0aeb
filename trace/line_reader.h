#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "trace/os_file.h"

namespace vellumar {

// The reader takes the file in blocks of this size. The fuzz build makes them
// tiny, so that short inputs cross many block ends.
#ifdef VELLUMAR_READ_BLOCK_SIZE
inline constexpr std::size_t kReadBlockSize = VELLUMAR_READ_BLOCK_SIZE;
#else
inline constexpr std::size_t kReadBlockSize = std::size_t{1} << 20;
#endif

// Longest line read. Sample lines are a few dozen characters; the bound keeps a
// damaged file from growing the buffer with the file's size.
inline constexpr std::size_t kMaxLineLength = std::size_t{16} << 20;

// Splits a text file into lines while reading it in large blocks. A line ends
// at CR, at LF (files edited on Linux) or at CR LF; the file ends at its
// physical end or at the first Ctrl-Z byte. A last line without a line end
// still counts. A line longer than a block makes the buffer grow, so no line
// is ever cut, up to kMaxLineLength.
class LineReader {
public:
    explicit LineReader(OsFile& file);

    // Sets line to the next line without its line end, valid until the next
    // call. Returns false at the end of the file. Throws TraceError naming the
    // file and the line when that line is longer than kMaxLineLength.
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
    std::size_t lines_returned_ = 0;
};

}  // namespace vellumar
