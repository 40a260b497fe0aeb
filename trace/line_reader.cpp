#include "trace/line_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "trace/trace_error.h"

namespace vellumar {

namespace {

constexpr char kCtrlZ = 26;

bool EndsLineOrFile(char c) { return c == '\r' || c == '\n' || c == kCtrlZ; }

// Index of the first byte in [from, to) that ends a line or the file, or to.
// All three such bytes are below 27 and sample text holds none, so eight
// bytes at a time are tested for any byte below 27: the lowest flagged byte of a
// word is exact (a borrow only flags bytes above it).
std::size_t FindLineOrFileEnd(const char* data, std::size_t from, std::size_t to) {
    constexpr std::uint64_t kOnes = 0x0101010101010101U;
    constexpr std::uint64_t kHighBits = 0x8080808080808080U;
    if constexpr (std::endian::native == std::endian::little) {
        while (to - from >= sizeof(std::uint64_t)) {
            std::uint64_t word;
            std::memcpy(&word, data + from, sizeof word);
            const std::uint64_t below = (word - kOnes * (kCtrlZ + 1)) & ~word & kHighBits;
            if (below == 0) {
                from += sizeof word;
                continue;
            }
            const std::size_t candidate = from + static_cast<std::size_t>(std::countr_zero(below)) / 8;
            if (EndsLineOrFile(data[candidate])) {
                return candidate;
            }
            from = candidate + 1;
        }
    }
    while (from < to && !EndsLineOrFile(data[from])) {
        ++from;
    }
    return from;
}

}  // namespace

LineReader::LineReader(OsFile& file) : file_(file), buffer_(kReadBlockSize) {}

void LineReader::Refill() {
    const std::size_t kept = end_ - pos_;
    if (pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, kept);
        pos_ = 0;
        end_ = kept;
    }
    if (end_ == buffer_.size()) {
        // The buffer holds one unfinished line; at its largest there is room
        // for kMaxLineLength characters and the byte that ends them.
        if (end_ > kMaxLineLength) {
            throw TraceError("\"" + file_.Name() + "\" line " + std::to_string(lines_returned_ + 1) +
                             ": the line is longer than " + std::to_string(kMaxLineLength) + " characters");
        }
        buffer_.resize(std::min(buffer_.size() * 2, kMaxLineLength + 1));
    }
    const std::size_t got = file_.Read(buffer_.data() + end_, buffer_.size() - end_);
    end_ += got;
    at_end_ = got == 0;
}

bool LineReader::Next(std::string_view& line) {
    std::size_t scan = pos_;
    for (;;) {
        if (skip_lf_ && pos_ < end_) {
            // The LF of a CR LF pair arrives with the next line.
            skip_lf_ = false;
            if (buffer_[pos_] == '\n') {
                scan = ++pos_;
            }
        }
        const char* const data = buffer_.data();
        scan = FindLineOrFileEnd(data, scan, end_);
        if (scan < end_) {
            const char terminator = data[scan];
            line = std::string_view(data + pos_, scan - pos_);
            if (terminator == kCtrlZ) {
                at_end_ = true;
                pos_ = end_ = 0;
                return !line.empty();
            }
            skip_lf_ = terminator == '\r';
            pos_ = scan + 1;
            ++lines_returned_;
            return true;
        }
        if (at_end_) {
            line = std::string_view(data + pos_, end_ - pos_);
            pos_ = end_;
            return !line.empty();
        }
        const std::size_t scanned = scan - pos_;
        Refill();
        scan = pos_ + scanned;
    }
}

}  // namespace vellumar
