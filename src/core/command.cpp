// Reading of command texts: "draw", then after it a "/", then one, two or six
// comma-separated fields.
#include <cstring>

#include "effect_state.h"

namespace pixelate {

namespace {

// The first five commas of a field list, or fewer if the list has fewer.
struct Commas {
    char *at[5];
    int count;
};

Commas findCommas(char *fields) {
    Commas commas{};
    for (char *p = std::strchr(fields, ','); p != nullptr && commas.count < 5;
         p = std::strchr(p + 1, ',')) {
        commas.at[commas.count++] = p;
    }
    return commas;
}

// Every comma of a field list, saturated below INT32_MAX so that fields = commas + 1 fits.
int32_t countCommas(const char *fields) {
    int32_t count = 0;
    for (const char *p = std::strchr(fields, ','); p != nullptr && count < INT32_MAX - 1; p = std::strchr(p + 1, ','))
        ++count;
    return count;
}

}  // namespace

bool isFieldSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int32_t readField(const char *text) { return readField(text, nullptr); }

int32_t readField(const char *text, const char **end) {
    const char *p = text;
    while (isFieldSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    // Magnitude capped just past the 32-bit range, so it never overflows.
    constexpr int64_t cap = int64_t{1} << 31;
    int64_t magnitude = 0;
    const char *digits = p;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (magnitude < cap) magnitude = magnitude * 10 + (*p - '0');
    }
    // Without digits nothing is read, not even the white space or the sign.
    if (end != nullptr) *end = p == digits ? text : p;
    if (magnitude > cap) magnitude = cap;
    if (negative) return static_cast<int32_t>(-magnitude);
    return static_cast<int32_t>(magnitude == cap ? cap - 1 : magnitude);
}

const char *findFieldList(const char *text) {
    if (text == nullptr) return nullptr;
    const char *keyword = std::strstr(text, "draw");
    if (keyword == nullptr) return nullptr;
    const char *slash = std::strchr(keyword, '/');
    return slash == nullptr ? nullptr : slash + 1;
}

char *findFieldList(char *text) {
    return const_cast<char *>(findFieldList(static_cast<const char *>(text)));
}

CommandCheck checkCommand(const char *text) {
    const char *fields = findFieldList(text);
    if (fields == nullptr) {
        const bool keyword = text != nullptr && std::strstr(text, "draw") != nullptr;
        return CommandCheck{keyword ? CommandVerdict::noSlash : CommandVerdict::noKeyword, 0};
    }
    // Only the one-, two- and six-field forms are commands; anything in between is refused.
    const int32_t commas = countCommas(fields);
    const bool formed = commas < 2 || commas > 4;
    return CommandCheck{formed ? CommandVerdict::taken : CommandVerdict::fieldCount, commas + 1};
}

int32_t applyMessage(EffectState &state, char *text) {
    // A refused text is left as it came: not a byte of it is written.
    if (checkCommand(text).verdict != CommandVerdict::taken) return 0;
    char *fields = findFieldList(text);
    Commas commas = findCommas(fields);
    for (int i = 0; i < commas.count; ++i) *commas.at[i] = '\0';

    if (commas.count == 0) {
        state.blockSize = readField(fields);
        state.targetBlockSize = state.blockSize;
        selectWholeWindow(state);
    } else if (commas.count == 1) {
        state.blockSize = readField(fields);
        state.targetBlockSize = readField(commas.at[0] + 1);
        selectWholeWindow(state);
    } else {
        // Right and bottom edges are inclusive; text after the sixth field is ignored.
        state.blockSize = readField(fields);
        state.targetBlockSize = readField(commas.at[0] + 1);
        state.regionLeft = readField(commas.at[1] + 1);
        state.regionTop = readField(commas.at[2] + 1);
        const int32_t right = readField(commas.at[3] + 1);
        const int32_t bottom = readField(commas.at[4] + 1);
        state.regionWidth = inclusiveExtent(state.regionLeft, right);
        state.regionHeight = inclusiveExtent(state.regionTop, bottom);
    }
    state.animating = 1;
    return 1;
}

}  // namespace pixelate
