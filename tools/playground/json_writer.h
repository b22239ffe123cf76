// JSON text written in order, as the page reads it: objects and arrays opened and
// closed, a comma before each member or element but the first. Strings pass UTF-8 bytes
// through as they come, with quotes, backslashes and control characters escaped.
#ifndef PIXELATE_PLAYGROUND_JSON_WRITER_H
#define PIXELATE_PLAYGROUND_JSON_WRITER_H

#include <cstdint>
#include <string>

namespace playground {

class JsonWriter {
public:
    // name is the member's name inside an object, null for an array's element or the whole value.
    void beginObject(const char *name = nullptr);
    void endObject();
    void beginArray(const char *name = nullptr);
    void endArray();
    void number(const char *name, int64_t value);
    void string(const char *name, const std::string &value);
    void boolean(const char *name, bool value);
    const std::string &text() const { return text_; }

private:
    void begin(const char *name);

    std::string text_;
    bool first_ = true;  // nothing written yet in the innermost object or array
};

}  // namespace playground

#endif
