// Command reading: which texts are commands, what they set, and what they write into the text.
#include <climits>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effect_state.h"

namespace pixelate {
namespace {

// A state that no command would leave behind, so every field a command sets shows.
EffectState startState() {
    // Every field here differs from what a command writes, including a region that is not the
    // whole window, so a field the command fails to set shows up.
    EffectState s{};
    s.windowWidth = 640;
    s.windowHeight = 480;
    s.blockSize = 9;
    s.targetBlockSize = 9;
    s.regionLeft = 1;
    s.regionTop = 2;
    s.regionWidth = 3;
    s.regionHeight = 4;
    return s;
}

// Text bytes with '|' standing for a written terminator.
std::vector<char> bytes(const std::string &text) {
    // A case's text becomes writable bytes with one final terminator. For example, "draw/16|1"
    // becomes "draw/16", a terminator, "1" and a terminator.
    std::vector<char> out(text.begin(), text.end());
    for (char &c : out)
        if (c == '|') c = '\0';
    // This final terminator is part of both sides of the comparison, so a write past the text's
    // end would show.
    out.push_back('\0');
    return out;
}

struct Taken {
    const char *name;
    const char *text;
    int32_t block, target, left, top, width, height;
    // A terminator appears only where the call split the text. A one-field command such as
    // "draw/5" has no comma, so nothing is written.
    const char *textAfter;  // '|' marks a terminator written by the call
};

// These match the window size in startState. A command with fewer than six fields sets the region
// to the whole window, 0, 0, W, H.
constexpr int32_t W = 640, H = 480;

// Region width and height are right - left + 1 and bottom - top + 1. "SixFields" gives 299 - 100 +
// 1 = 200, and "ReversedEdges" gives 5 - 10 + 1 = -4. "ExtentSaturatesHigh" would need 2^32 and
// stops at INT32_MAX. In "SeventhFieldIgnored" the sixth field reads 9 and stops at the comma, so
// the width is 10 and ",7" stays unsplit.
const Taken takenCases[] = {
    {"OneField", "draw/5", 5, 5, 0, 0, W, H, "draw/5"},
    {"TwoFields", "draw/16,1", 16, 1, 0, 0, W, H, "draw/16|1"},
    {"CountsUp", "draw/1,16", 1, 16, 0, 0, W, H, "draw/1|16"},
    {"SixFields", "draw/8,1,100,50,299,249", 8, 1, 100, 50, 200, 200, "draw/8|1|100|50|299|249"},
    {"SeventhFieldIgnored", "draw/8,1,0,0,9,9,7", 8, 1, 0, 0, 10, 10, "draw/8|1|0|0|9|9,7"},
    {"ManyCommasAfterSixth", "draw/2,1,0,0,1,1,,,,", 2, 1, 0, 0, 2, 2, "draw/2|1|0|0|1|1,,,,"},
    {"SpacesBeforeNumbers", "draw/ 8, 1", 8, 1, 0, 0, W, H, "draw/ 8| 1"},
    {"AllCLocaleSpace", "draw/\t\n\v\f\r 6", 6, 6, 0, 0, W, H, "draw/\t\n\v\f\r 6"},
    {"SignsAndTrailingText", "draw/+5px,-3 blocks", 5, -3, 0, 0, W, H, "draw/+5px|-3 blocks"},
    {"EmptyFieldList", "draw/", 0, 0, 0, 0, W, H, "draw/"},
    {"EmptyFields", "draw/,", 0, 0, 0, 0, W, H, "draw/|"},
    {"SignWithoutDigits", "draw/-,+", 0, 0, 0, 0, W, H, "draw/-|+"},
    {"DoubleSign", "draw/+-5", 0, 0, 0, 0, W, H, "draw/+-5"},
    {"SpaceAfterSign", "draw/- 5", 0, 0, 0, 0, W, H, "draw/- 5"},
    {"LeadingZeros", "draw/00000000000000000000012", 12, 12, 0, 0, W, H, "draw/00000000000000000000012"},
    {"Int32Max", "draw/2147483647,-2147483648", INT32_MAX, INT32_MIN, 0, 0, W, H, "draw/2147483647|-2147483648"},
    {"SaturatesJustPast", "draw/2147483648,-2147483649", INT32_MAX, INT32_MIN, 0, 0, W, H,
     "draw/2147483648|-2147483649"},
    {"SaturatesLong", "draw/99999999999999999999999,-99999999999999999999999", INT32_MAX, INT32_MIN, 0, 0, W, H,
     "draw/99999999999999999999999|-99999999999999999999999"},
    {"InsideLongerWord", "redraw/4", 4, 4, 0, 0, W, H, "redraw/4"},
    {"SlashBeforeKeywordSkipped", "x=1/2 draw/3", 3, 3, 0, 0, W, H, "x=1/2 draw/3"},
    {"TextBetweenKeywordAndSlash", "draw it/7,2", 7, 2, 0, 0, W, H, "draw it/7|2"},
    {"FirstKeywordCounts", "draw-later draw/9", 9, 9, 0, 0, W, H, "draw-later draw/9"},
    {"ReversedEdges", "draw/2,1,10,10,5,7", 2, 1, 10, 10, -4, -2, "draw/2|1|10|10|5|7"},
    {"ZeroSizedRegion", "draw/2,1,10,10,9,9", 2, 1, 10, 10, 0, 0, "draw/2|1|10|10|9|9"},
    {"ExtentSaturatesHigh", "draw/1,1,-2147483648,-2147483648,2147483647,2147483647", 1, 1, INT32_MIN, INT32_MIN,
     INT32_MAX, INT32_MAX, "draw/1|1|-2147483648|-2147483648|2147483647|2147483647"},
    {"ExtentSaturatesLow", "draw/1,1,2147483647,2147483647,-2147483648,-2147483648", 1, 1, INT32_MAX, INT32_MAX,
     INT32_MIN, INT32_MIN, "draw/1|1|2147483647|2147483647|-2147483648|-2147483648"},
};

// Cases print as their names, which keeps test listings readable.
void PrintTo(const Taken &c, std::ostream *os) { *os << c.name; }

class MessageTaken : public testing::TestWithParam<Taken> {};

TEST_P(MessageTaken, SetsStateAndSplitsText) {
    const Taken &c = GetParam();
    EffectState s = startState();
    std::vector<char> text = bytes(c.text);
    // Any taken command sets animating to 1 and leaves the window size alone, whatever its fields
    // say.
    ASSERT_EQ(applyMessage(s, text.data()), 1);
    EXPECT_EQ(s.blockSize, c.block);
    EXPECT_EQ(s.targetBlockSize, c.target);
    EXPECT_EQ(s.regionLeft, c.left);
    EXPECT_EQ(s.regionTop, c.top);
    EXPECT_EQ(s.regionWidth, c.width);
    EXPECT_EQ(s.regionHeight, c.height);
    EXPECT_EQ(s.animating, 1);
    EXPECT_EQ(s.windowWidth, W);
    EXPECT_EQ(s.windowHeight, H);
    EXPECT_EQ(text, bytes(c.textAfter));
}

INSTANTIATE_TEST_SUITE_P(Commands, MessageTaken, testing::ValuesIn(takenCases),
                         [](const testing::TestParamInfo<Taken> &info) { return std::string(info.param.name); });

struct Refused {
    const char *name;
    const char *text;
};

// Only 1, 2, 6 or more fields are taken. "draw/,," has three empty fields and is refused like
// "draw/1,2,3".
const Refused refusedCases[] = {
    {"Empty", ""},
    {"NoKeyword", "hello"},
    {"CapitalKeyword", "Draw/4"},
    {"SplitKeyword", "dr aw/4"},
    {"KeywordWithoutSlash", "draw 4,1"},
    {"SlashOnlyBeforeKeyword", "/4 draw"},
    {"ThreeFields", "draw/1,2,3"},
    {"FourFields", "draw/1,2,3,4"},
    {"FiveFields", "draw/1,2,3,4,5"},
    {"TwoEmptyCommas", "draw/,,"},
};

void PrintTo(const Refused &c, std::ostream *os) { *os << c.name; }

class MessageRefused : public testing::TestWithParam<Refused> {};

TEST_P(MessageRefused, LeavesStateAndTextUntouched) {
    EffectState s = startState();
    // Animating is set, so a refused text that cleared it would show in the byte comparison below.
    s.animating = 1;
    const EffectState before = s;
    std::vector<char> text = bytes(GetParam().text);
    const std::vector<char> original = text;
    EXPECT_EQ(applyMessage(s, text.data()), 0);
    // Compares the whole state byte by byte, so a change to any field fails.
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
    EXPECT_EQ(text, original);
}

INSTANTIATE_TEST_SUITE_P(Texts, MessageRefused, testing::ValuesIn(refusedCases),
                         [](const testing::TestParamInfo<Refused> &info) { return std::string(info.param.name); });

// readCommand says what applyMessage does, and why not, without writing.
struct Checked {
    const char *name;
    const char *text;
    CommandVerdict verdict;
    // The count of fields after the slash, reported even when that count refuses the command.
    int32_t fields;
};

const Checked checkedCases[] = {
    {"OneField", "draw/5", CommandVerdict::taken, 1},
    {"EmptyFieldList", "draw/", CommandVerdict::taken, 1},
    {"TwoFields", "draw/16,1", CommandVerdict::taken, 2},
    {"SixFields", "draw/8,1,0,0,9,9", CommandVerdict::taken, 6},
    {"SevenFields", "draw/8,1,0,0,9,9,7", CommandVerdict::taken, 7},
    {"Empty", "", CommandVerdict::noKeyword, 0},
    {"CapitalKeyword", "Draw/4", CommandVerdict::noKeyword, 0},
    {"KeywordWithoutSlash", "draw 4,1", CommandVerdict::noSlash, 0},
    {"SlashOnlyBeforeKeyword", "/4 draw", CommandVerdict::noSlash, 0},
    {"ThreeFields", "draw/1,2,3", CommandVerdict::fieldCount, 3},
    {"FiveFields", "draw/1,2,3,4,5", CommandVerdict::fieldCount, 5},
    {"CommasBeforeSlashNotCounted", "a,b,c draw/1,2", CommandVerdict::taken, 2},
};

void PrintTo(const Checked &c, std::ostream *os) { *os << c.name; }

class ReadCommand : public testing::TestWithParam<Checked> {};

TEST_P(ReadCommand, AgreesWithMessage) {
    const Checked &c = GetParam();
    const std::vector<char> original = bytes(c.text);
    EffectState s = startState();
    // readCommand reads const text and takes the window size to fill in the whole-window region.
    const Command command = readCommand(original.data(), s.windowWidth, s.windowHeight);
    EXPECT_EQ(command.verdict, c.verdict);
    EXPECT_EQ(command.fieldCount, c.fields);
    // applyMessage gets its own copy because it writes terminators; readCommand read the original.
    std::vector<char> text = original;
    const bool taken = c.verdict == CommandVerdict::taken;
    ASSERT_EQ(applyMessage(s, text.data()), taken ? 1 : 0);
    // A refused text changes no state, so there are no values to compare.
    if (!taken) return;
    EXPECT_EQ((std::vector<int32_t>{command.walk.startBlockSize, command.walk.endBlockSize, command.region.left,
                                    command.region.top, command.region.width, command.region.height}),
              (std::vector<int32_t>{s.blockSize, s.targetBlockSize, s.regionLeft, s.regionTop, s.regionWidth,
                                    s.regionHeight}));
}

INSTANTIATE_TEST_SUITE_P(Texts, ReadCommand, testing::ValuesIn(checkedCases),
                         [](const testing::TestParamInfo<Checked> &info) { return std::string(info.param.name); });

TEST(ReadCommand, NullTextHasNoKeyword) {
    const Command command = readCommand(nullptr, 640, 480);
    EXPECT_EQ(command.verdict, CommandVerdict::noKeyword);
    // With no keyword found, both offsets are -1.
    EXPECT_EQ(command.keywordAt, -1);
    EXPECT_EQ(command.fieldsAt, -1);
}

// Where each field read starts, where its number ends and where the field ends, as offsets
// into the text: what a host needs to point at the text the reader skips.
struct Spans {
    const char *name;
    const char *text;
    int64_t keywordAt;
    int64_t fieldsAt;
    // For "draw / 4px, 1;" the first field starts at the space at 6, its number ends after '4' at
    // 8, and the field ends at the comma at 10. The second field runs 11, 13, 14.
    std::vector<std::vector<int64_t>> fields;  // at, numberEnd, end, value
};

// With seven fields, the sixth field's end is the text's end at 18, so ",7" lies inside it and
// only six fields are read.
const Spans spanCases[] = {
    {"OneField", "draw/5", 0, 5, {{5, 6, 6, 5}}},
    {"EmptyFieldList", "x draw/", 2, 7, {{7, 7, 7, 0}}},
    {"TextAfterNumbers", "draw / 4px, 1;", 0, 6, {{6, 8, 10, 4}, {11, 13, 14, 1}}},
    {"SeventhFieldInTheSixth", "draw/8,1,0,0,9,9,7", 0, 5,
     {{5, 6, 6, 8}, {7, 8, 8, 1}, {9, 10, 10, 0}, {11, 12, 12, 0}, {13, 14, 14, 9}, {15, 16, 18, 9}}},
    {"SignWithoutDigits", "draw/-,+3", 0, 5, {{5, 5, 6, 0}, {7, 9, 9, 3}}},
};

void PrintTo(const Spans &c, std::ostream *os) { *os << c.name; }

class CommandFields : public testing::TestWithParam<Spans> {};

TEST_P(CommandFields, OffsetsIntoTheText) {
    const Spans &c = GetParam();
    const Command command = readCommand(c.text, 640, 480);
    ASSERT_EQ(command.verdict, CommandVerdict::taken);
    EXPECT_EQ(command.keywordAt, c.keywordAt);
    EXPECT_EQ(command.fieldsAt, c.fieldsAt);
    std::vector<std::vector<int64_t>> fields;
    // fieldsRead bounds the loop, not fieldCount, which can be larger, as the seven-field case
    // shows.
    for (int32_t i = 0; i < command.fieldsRead; ++i) {
        const CommandField &f = command.fields[i];
        fields.push_back({f.at, f.numberEnd, f.end, f.value});
    }
    EXPECT_EQ(fields, c.fields);
}

INSTANTIATE_TEST_SUITE_P(Texts, CommandFields, testing::ValuesIn(spanCases),
                         [](const testing::TestParamInfo<Spans> &info) { return std::string(info.param.name); });

TEST(Message, NullTextIsRefused) {
    EffectState s = startState();
    EXPECT_EQ(applyMessage(s, nullptr), 0);
    // A null text is refused and the block size keeps startState's 9.
    EXPECT_EQ(s.blockSize, 9);
}

TEST(Message, ShortFormPutsWholeWindowBackAfterRegion) {
    EffectState s = startState();
    // Columns 10 to 29 make a width of 20, and rows 20 to 59 a height of 40.
    char region[] = "draw/4,1,10,20,29,59";
    // A one-field command after a region command puts the region back to the whole window.
    char whole[] = "draw/2";
    ASSERT_EQ(applyMessage(s, region), 1);
    EXPECT_EQ(s.regionWidth, 20);
    ASSERT_EQ(applyMessage(s, whole), 1);
    EXPECT_EQ(s.regionLeft, 0);
    EXPECT_EQ(s.regionTop, 0);
    EXPECT_EQ(s.regionWidth, W);
    EXPECT_EQ(s.regionHeight, H);
}

TEST(ReadField, StopsAtFirstNonDigitAndSaturates) {
    struct Case {
        const char *text;
        int32_t value;
    };
    // Reading stops at the first non-digit after an optional sign, so "0x10" is 0 and "1e3" is 1.
    // Values past the int32 range clamp to INT32_MAX or INT32_MIN.
    const Case cases[] = {
        {"", 0},           {"42", 42},         {"  -17xyz", -17},   {"+0", 0},
        {"12 34", 12},     {"0x10", 0},        {"1e3", 1},          {"-0", 0},
        {"4294967296", INT32_MAX},             {"-4294967296", INT32_MIN},
        {"2147483646", 2147483646},            {"-2147483647", -2147483647},
    };
    for (const Case &c : cases) EXPECT_EQ(readField(c.text, nullptr), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace pixelate
