#pragma once

#include <stdexcept>
#include <string>

namespace vellumar {

// Any failure to read, parse or write a trace file pair. The message is meant
// for the user as it stands: it names the file and, for parse errors, the line.
class TraceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace vellumar
