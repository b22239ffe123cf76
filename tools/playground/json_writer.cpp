/*
 * Builds JSON text by appending to one string. Every value call goes through begin, which adds a
 * comma unless first_ says the innermost object or array is still empty, then writes the quoted
 * name if one is given. Opening a container sets first_ so its first entry gets no comma, and
 * closing one clears first_ so the next sibling does.
 */
#include "json_writer.h"

#include <cstdio>

namespace playground {

namespace {

void appendString(std::string &out, const std::string &text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace

void JsonWriter::begin(const char *name) {
    if (!first_) text_ += ',';
    first_ = false;
    if (name == nullptr) return;
    appendString(text_, name);
    text_ += ':';
}

void JsonWriter::beginObject(const char *name) {
    begin(name);
    text_ += '{';
    first_ = true;
}

void JsonWriter::endObject() {
    text_ += '}';
    first_ = false;
}

void JsonWriter::beginArray(const char *name) {
    begin(name);
    text_ += '[';
    first_ = true;
}

void JsonWriter::endArray() {
    text_ += ']';
    first_ = false;
}

void JsonWriter::number(const char *name, int64_t value) {
    begin(name);
    text_ += std::to_string(value);
}

void JsonWriter::string(const char *name, const std::string &value) {
    begin(name);
    appendString(text_, value);
}

void JsonWriter::boolean(const char *name, bool value) {
    begin(name);
    text_ += value ? "true" : "false";
}

}  // namespace playground
