#include "cli/json_writer.h"

#include <cstdio>

#include "cli/utf8_text.h"

namespace vellumar::cli {

void JsonWriter::Key(std::string_view key) {
    BeforeValue();
    WriteQuoted(key);
    out_ << ": ";
    after_key_ = true;
}

void JsonWriter::String(std::string_view text) {
    BeforeValue();
    WriteQuoted(text);
}

void JsonWriter::Number(std::int64_t value) {
    BeforeValue();
    out_ << value;
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    out_ << (value ? "true" : "false");
}

void JsonWriter::Null() {
    BeforeValue();
    out_ << "null";
}

void JsonWriter::Open(char opener) {
    BeforeValue();
    out_ << opener;
    levels_.push_back({opener == '{' ? '}' : ']'});
}

void JsonWriter::Close(char closer) {
    const bool empty = levels_.back().empty;
    levels_.pop_back();
    if (!empty) Indent();
    out_ << closer;
}

void JsonWriter::BeforeValue() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (levels_.empty()) return;
    if (!levels_.back().empty) out_ << ',';
    levels_.back().empty = false;
    Indent();
}

void JsonWriter::Indent() {
    out_ << '\n';
    for (std::size_t i = 0; i < levels_.size(); ++i) out_ << "  ";
}

void JsonWriter::WriteQuoted(std::string_view text) {
    out_ << '"';
    for (const char c : ValidUtf8(text)) {
        switch (c) {
            case '"': out_ << "\\\""; break;
            case '\\': out_ << "\\\\"; break;
            case '\n': out_ << "\\n"; break;
            case '\r': out_ << "\\r"; break;
            case '\t': out_ << "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out_ << escaped;
                } else {
                    out_ << c;
                }
        }
    }
    out_ << '"';
}

}  // namespace vellumar::cli
