#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vellumar::cli {

// Writes one JSON value, indented by two spaces a level, as its parts are
// named. Strings are made valid UTF-8 and escaped, so any file name gives a
// document a JSON parser reads. Inside an object every value follows a Key.
class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : out_(out) {}

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    void Key(std::string_view key);
    void String(std::string_view text);
    void Number(std::int64_t value);
    void Bool(bool value);
    void Null();
    // Ends the document with a line end.
    void Finish() { out_ << '\n'; }

private:
    struct Level {
        char closer;
        bool empty = true;
    };

    void Open(char opener);
    void Close(char closer);
    // Separates and indents a value that is not an object's value.
    void BeforeValue();
    void Indent();
    void WriteQuoted(std::string_view text);

    std::ostream& out_;
    std::vector<Level> levels_;
    bool after_key_ = false;
};

}  // namespace vellumar::cli
