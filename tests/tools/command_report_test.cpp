// The report on a command text: what the library's reader makes of it, in a 640 x 480 window.
#include <string>

#include <gtest/gtest.h>

#include "command_report.h"

namespace pixelate::tools {
namespace {

// One row of the accepted-text table: the text and what the report should give for it.
struct ReportCase {
    const char *name;
    const char *text;
    int32_t start;
    int32_t end;
    int64_t steps;
    uint32_t warnings;
    const char *firstWarning;  // the line of the lowest warning bit; "" if none
};

// gtest prints a failing parameter with this, so only the case name is shown.
std::ostream &operator<<(std::ostream &out, const ReportCase &c) { return out << c.name; }

class Report : public testing::TestWithParam<ReportCase> {};

// Each text is read against a 640 x 480 window, and taken 1 means the text was accepted. The first
// warning line is compared with "" when there are no lines.
TEST_P(Report, MatchesTheReader) {
    const ReportCase &c = GetParam();
    const CommandReport report = reportCommand(c.text, 640, 480);
    EXPECT_EQ(report.taken, 1);
    EXPECT_EQ(report.startBlockSize, c.start);
    EXPECT_EQ(report.endBlockSize, c.end);
    EXPECT_EQ(report.walkLength, c.steps);
    EXPECT_EQ(report.warnings, c.warnings);
    const std::vector<std::string> lines = warningTexts(report);
    EXPECT_EQ(lines.empty() ? std::string() : lines.front(), c.firstWarning);
}

// Walk lengths count both ends. "draw/16,1" gives 16 steps, and "draw/2,-1" gives 2, 1, 0, -1, so
// 4 steps. The widest walk is INT32_MAX down to INT32_MIN, which is 2^32 steps, so steps needs 64
// bits. In block_covers_clipped_region, the region 630..700 is clipped by the window to 630..639,
// giving 10x10, so a block of 20 covers it.
INSTANTIATE_TEST_SUITE_P(
    Texts, Report,
    testing::ValuesIn(std::vector<ReportCase>{
        {"plain_walk", "draw/16,1", 16, 1, 16, 0, ""},
        {"one_field", "draw/5", 5, 5, 1, 0, ""},
        {"upward", "draw/1,3", 1, 3, 3, 0, ""},
        {"spaces_are_read", "draw/ 8, 1 ", 8, 1, 8, 0, ""},
        {"semicolon_ends_the_number", "draw/16;1", 16, 16, 1, warnIgnoredText,
         "the library ignores ';1' after a number"},
        {"unit_after_a_number", "draw/8px,1", 8, 1, 8, warnIgnoredText, "the library ignores 'px' after a number"},
        {"seventh_field", "draw/8,1,0,0,9,9,7", 8, 1, 8, warnIgnoredText, "the library ignores ',7' after a number"},
        {"sign_without_digits", "draw/-", 0, 0, 1, warnIgnoredText | warnBlockBelowOne,
         "the library ignores '-' after a number"},
        {"region_outside", "draw/4,1,700,10,799,99", 4, 1, 4, warnRegionOutside,
         "the region 700,10 to 799,99 misses the 640x480 window: the picture is left unchanged"},
        {"region_inverted", "draw/4,1,100,100,50,150", 4, 1, 4, warnRegionEmpty,
         "the region 100,100 to 50,150 is empty (-49x51): the picture is left unchanged"},
        {"block_covers_region", "draw/200,1,0,0,99,49", 200, 1, 200, warnBlockCoversRegion,
         "block sizes from 100 are at least the region's 100x50: the region is one block"},
        {"block_covers_clipped_region", "draw/20,1,630,470,700,700", 20, 1, 20, warnBlockCoversRegion,
         "block sizes from 10 are at least the region's 10x10: the region is one block"},
        {"below_one", "draw/2,-1", 2, -1, 4, warnBlockBelowOne,
         "block sizes below 1 are drawn as 1: the picture unchanged"},
        {"empty_field_list", "draw/", 0, 0, 1, warnBlockBelowOne,
         "block sizes below 1 are drawn as 1: the picture unchanged"},
        {"widest_walk", "draw/2147483647,-2147483648", INT32_MAX, INT32_MIN, int64_t{1} << 32,
         warnBlockCoversRegion | warnBlockBelowOne,
         "block sizes from 640 are at least the region's 640x480: the region is one block"},
    }),
    [](const testing::TestParamInfo<ReportCase> &info) { return std::string(info.param.name); });

// One row of the refused-text table: the verdict and the sentence refusalText should give.
struct RefusedCase {
    const char *name;
    const char *text;
    CommandVerdict verdict;
    const char *reason;
};

std::ostream &operator<<(std::ostream &out, const RefusedCase &c) { return out << c.name; }

class Refused : public testing::TestWithParam<RefusedCase> {};

// A refused text must also carry no warning bits, so warnings come only from accepted texts.
TEST_P(Refused, SaysWhy) {
    const RefusedCase &c = GetParam();
    const CommandReport report = reportCommand(c.text, 640, 480);
    EXPECT_EQ(report.taken, 0);
    EXPECT_EQ(report.verdict, c.verdict);
    EXPECT_EQ(report.warnings, 0u);
    EXPECT_EQ(refusalText(report), c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Refused,
    testing::ValuesIn(std::vector<RefusedCase>{
        {"no_keyword", "hello", CommandVerdict::noKeyword, "it has no \"draw\""},
        {"capital", "Draw/4", CommandVerdict::noKeyword, "it has no \"draw\""},
        {"no_slash", "draw 4", CommandVerdict::noSlash, "no \"/\" follows \"draw\""},
        {"five_fields", "draw/16,1,100,50,299", CommandVerdict::fieldCount, "it has 5 fields; a command has 1, 2 or 6"},
    }),
    [](const testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); });

// The text is compared with its own literal after the call, to show the reader leaves it
// unchanged.
TEST(Report, LeavesTheTextAlone) {
    const char text[] = "draw/8,1,0,0,9,9";
    reportCommand(text, 640, 480);
    EXPECT_STREQ(text, "draw/8,1,0,0,9,9");
}

// A null text is refused rather than read.
TEST(Report, NullTextIsRefused) { EXPECT_EQ(reportCommand(nullptr, 640, 480).taken, 0); }

// For the 16-step walk, both expected counts fit 16 times the second argument plus the third:
// 16·1+2 = 18 and 16·2+0 = 32. A refused text gives 0 frames.
TEST(Report, CountsFramesAsAHostDrawsThem) {
    const CommandReport report = reportCommand("draw/16,1", 640, 480);
    EXPECT_EQ(framesOfCommand(report, 1, 2), 18);
    EXPECT_EQ(framesOfCommand(report, 2, 0), 32);
    EXPECT_EQ(framesOfCommand(reportCommand("hello", 640, 480), 1, 2), 0);
}

}  // namespace
}  // namespace pixelate::tools
