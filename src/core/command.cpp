// Reading of command texts: "draw", then after it a "/", then one, two or six
// comma-separated fields.
#include <cstring>

#include "effect_state.h"

namespace pixelate {

namespace {

// Every comma of a field list, saturated below INT32_MAX so that fields = commas + 1 fits.
int32_t countCommas(const char *fields) {
    int32_t count = 0;
    for (const char *p = std::strchr(fields, ','); p != nullptr && count < INT32_MAX - 1; p = std::strchr(p + 1, ','))
        ++count;
    return count;
}

// The fields a taken command reads: each up to the next comma, the last to the end of the text.
void readFields(const char *text, Command &command) {
    const char *start = text + command.fieldsAt;
    for (int32_t i = 0; i < command.fieldsRead; ++i) {
        const char *comma = i + 1 < command.fieldsRead ? std::strchr(start, ',') : nullptr;
        const char *end = comma != nullptr ? comma : start + std::strlen(start);
        const char *numberEnd = start;
        CommandField &field = command.fields[i];
        field.value = readField(start, &numberEnd);
        field.at = start - text;
        field.numberEnd = numberEnd - text;
        field.end = end - text;
        start = end + 1;
    }
}

}  // namespace

bool isFieldSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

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

Command readCommand(const char *text, int32_t windowWidth, int32_t windowHeight) {
    Command command{};
    command.verdict = CommandVerdict::noKeyword;
    command.keywordAt = -1;
    command.fieldsAt = -1;
    const char *keyword = text != nullptr ? std::strstr(text, commandKeyword) : nullptr;
    if (keyword == nullptr) return command;
    command.keywordAt = keyword - text;
    const char *slash = std::strchr(keyword, '/');
    if (slash == nullptr) {
        command.verdict = CommandVerdict::noSlash;
        return command;
    }
    command.fieldsAt = slash + 1 - text;
    // Only the one-, two- and six-field forms are commands; anything in between is refused.
    const int32_t commas = countCommas(slash + 1);
    command.fieldCount = commas + 1;
    if (commas >= 2 && commas <= 4) {
        command.verdict = CommandVerdict::fieldCount;
        return command;
    }
    command.verdict = CommandVerdict::taken;
    command.fieldsRead = commas == 0 ? 1 : commas == 1 ? 2 : maxCommandFields;
    readFields(text, command);
    const CommandField *field = command.fields;
    command.walk = Walk{field[0].value, command.fieldsRead > 1 ? field[1].value : field[0].value};
    if (command.fieldsRead == maxCommandFields) {
        command.region = Rect{field[2].value, field[3].value, inclusiveExtent(field[2].value, field[4].value),
                              inclusiveExtent(field[3].value, field[5].value)};
    } else {
        command.region = Rect{0, 0, windowWidth, windowHeight};
    }
    return command;
}

int32_t applyMessage(EffectState &state, char *text) {
    // A refused text is left as it came: not a byte of it is written.
    const Command command = readCommand(text, state.windowWidth, state.windowHeight);
    if (command.verdict != CommandVerdict::taken) return 0;
    // The commas between the fields read become terminators.
    for (int32_t i = 0; i + 1 < command.fieldsRead; ++i) text[command.fields[i].end] = '\0';
    state.blockSize = command.walk.startBlockSize;
    state.targetBlockSize = command.walk.endBlockSize;
    setRegion(state, command.region);
    state.animating = 1;
    return 1;
}

}  // namespace pixelate
