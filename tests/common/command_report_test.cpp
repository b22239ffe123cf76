// The report on a command text: what the library's reader makes of it, in a 640 x 480 window.
#include <string>

#include <gtest/gtest.h>

#include "command_report.h"

namespace pixelate::tools {
namespace {

// One text the reader takes, with the start and end block sizes it should read, the walk's length,
// the warning bits OR'd together and the warning sentences in the order warningTexts gives them.
struct ReportCase {
    const char *name;
    const char *text;
    int32_t start;
    int32_t end;
    // The walk's length is |end - start| + 1. For draw/2,-1 that is 4 (2, 1, 0, -1), and the
    // widest walk has 2^32 steps, which needs 64 bits.
    int64_t steps;
    // This also carries note bits such as noteRegionClipped, while lines holds only the warnings'
    // sentences, so the clipped case has three bits but two lines.
    uint32_t warnings;
    std::vector<std::string> lines;  // the warnings' lines, in order
};

// Prints only the case's name, so a failing case is named in gtest's output instead of being
// dumped as bytes.
std::ostream &operator<<(std::ostream &out, const ReportCase &c) { return out << c.name; }

class Report : public testing::TestWithParam<ReportCase> {};

TEST_P(Report, MatchesTheReader) {
    const ReportCase &c = GetParam();
    // Every case is read in a 640 x 480 window. The region warnings and the block thresholds below
    // depend on those sides.
    const CommandReport report = reportCommand(c.text, 640, 480);
    // taken is 1 for an accepted command. The Refused suite checks the 0 side.
    EXPECT_EQ(report.taken, 1);
    EXPECT_EQ(report.command.walk.startBlockSize, c.start);
    EXPECT_EQ(report.command.walk.endBlockSize, c.end);
    EXPECT_EQ(report.walkLength, c.steps);
    EXPECT_EQ(report.warnings, c.warnings);
    EXPECT_EQ(warningTexts(report), c.lines);
    // The count has to agree with the sentences. Notes are counted apart on the next line, so a
    // clipped region's note never adds to this count.
    EXPECT_EQ(warningCount(report), int32_t(c.lines.size()));
    EXPECT_EQ(noteCount(report), int32_t(noteTexts(report).size()));
}

// A long skipped text is quoted by its start, never cut inside a character: a warning
// stays a line to read whatever the line is.
TEST(Report, QuotesALongSkippedTextByItsStart) {
    // Each piece is one two-byte character, so the skipped text is 70 characters and 140 bytes.
    std::string accents;
    for (int i = 0; i < 70; ++i) accents += "\xc3\xa9";
    const CommandReport report = reportCommand(("draw/4,1;" + accents).c_str(), 640, 480);
    EXPECT_EQ(report.taken, 1);
    // The quote keeps the ';' and 58 bytes, an even count. That makes 29 whole characters, then
    // the ellipsis.
    EXPECT_EQ(warningTexts(report),
              std::vector<std::string>{"the library ignores ';" + accents.substr(0, 58) + "…' after a number"});
    // With 100 'x' before the keyword, the skipped text is quoted as its first 60 characters plus
    // an ellipsis. textBeforeKeywordAt gives the offset where the skipped text begins.
    const CommandReport before = reportCommand((std::string(100, 'x') + "draw/4").c_str(), 640, 480);
    EXPECT_EQ(before.textBeforeKeyword, std::string(60, 'x') + "…");
    EXPECT_EQ(before.textBeforeKeywordAt, 0);
}

// Four cases expect this same sentence: sign_without_digits, below_one, empty_field_list and
// widest_walk.
const char *const belowOne = "block sizes below 1 are drawn as 1: the picture unchanged";

// The lambda at the end makes each case's name its test name, so names must stay unique and use
// only letters, digits and underscores. The region cases fit one pattern. The region is left
// unchanged from one block past its shorter side (300x20 from block 21, the window from 481). It
// is one flat block from one past half its longer side up to its shorter side (10x10 at 6 to 10,
// the window at 321 to 480), so block 320 raises nothing.
INSTANTIATE_TEST_SUITE_P(
    Texts, Report,
    testing::ValuesIn(std::vector<ReportCase>{
        {"plain_walk", "draw/16,1", 16, 1, 16, 0, {}},
        {"one_field", "draw/5", 5, 5, 1, 0, {}},
        {"upward", "draw/1,3", 1, 3, 3, 0, {}},
        {"spaces_are_read", "draw/ 8, 1 ", 8, 1, 8, 0, {}},
        {"spaces_around_the_keyword", "  draw /4", 4, 4, 1, 0, {}},
        // One field read: the walk has one block size, which the warning says.
        {"semicolon_ends_the_number",
         "draw/16;1",
         16,
         16,
         1,
         warnIgnoredText,
         {"the library ignores ';1' after a number: the command has one block size and stays at block 16 for good"}},
        {"decimal_point",
         "draw/16.1",
         16,
         16,
         1,
         warnIgnoredText,
         {"the library ignores '.1' after a number: the command has one block size and stays at block 16 for good"}},
        // Only a line starting with "#" is a comment: further on it is text like any other.
        {"comment_after_a_command",
         "draw/16,1 # fades the sign in",
         16,
         1,
         16,
         warnIgnoredText | warnCommentLook,
         {"the library ignores '# fades the sign in' after a number",
          "only a line starting with '#' is a comment: this line runs as draw/16,1"}},
        {"comment_mark_before_the_keyword",
         "x #draw/8,1,0,0,99,99",
         8,
         1,
         8,
         warnTextBeforeKeyword | warnCommentLook,
         {"the library skips 'x #' before \"draw\"",
          "only a line starting with '#' is a comment: this line runs as draw/8,1,0,0,99,99"}},
        {"unit_after_a_number", "draw/8px,1", 8, 1, 8, warnIgnoredText, {"the library ignores 'px' after a number"}},
        // A 10 x 10 region: one flat block from block 6 on.
        {"seventh_field",
         "draw/8,1,0,0,9,9,7",
         8,
         1,
         8,
         warnIgnoredText | warnRegionFlat,
         {"the library ignores ',7' after a number",
          "at blocks 6 to 8 the 10x10 region is one flat block of a single colour"}},
        {"sign_without_digits",
         "draw/-",
         0,
         0,
         1,
         warnIgnoredText | warnBlockBelowOne,
         {"the library ignores '-' after a number: the command has one block size and stays at block 0 for good",
          belowOne}},
        {"inside_a_word", "redraw/4", 4, 4, 1, warnTextBeforeKeyword, {"the library skips 're' before \"draw\""}},
        {"after_other_text",
         "x=1/2 draw/3",
         3,
         3,
         1,
         warnTextBeforeKeyword,
         {"the library skips 'x=1/2' before \"draw\""}},
        {"word_before_the_slash",
         "drawing/4",
         4,
         4,
         1,
         warnTextBeforeSlash,
         {"the library skips 'ing' between \"draw\" and \"/\""}},
        {"region_outside",
         "draw/4,1,700,10,799,99",
         4,
         1,
         4,
         warnRegionOutside,
         {"the region 700,10 to 799,99 misses the 640x480 window: the picture is left unchanged"}},
        {"region_inverted",
         "draw/4,1,100,100,50,150",
         4,
         1,
         4,
         warnRegionEmpty,
         {"the region 100,100 to 50,150 is empty (-49x51): the picture is left unchanged"}},
        // A region is left unchanged from one block past its shorter side, going down or up.
        {"health_bar",
         "draw/32,1,100,100,399,119",
         32,
         1,
         32,
         warnRegionUnchanged,
         {"from block 21 up the 300x20 region is left unchanged: the frames show the plain picture until block 20"}},
        {"health_bar_upward",
         "draw/1,32,100,100,399,119",
         1,
         32,
         32,
         warnRegionUnchanged,
         {"from block 21 up the 300x20 region is left unchanged: the frames show the plain picture from block 21 on"}},
        {"health_bar_at_its_height", "draw/20,1,100,100,399,119", 20, 1, 20, 0, {}},
        {"block_past_the_shorter_side",
         "draw/200,1,0,0,99,49",
         200,
         1,
         200,
         warnRegionUnchanged,
         {"from block 51 up the 100x50 region is left unchanged: the frames show the plain picture until block 50"}},
        {"whole_window_past_its_height",
         "draw/640,640",
         640,
         640,
         1,
         warnRegionUnchanged,
         {"from block 481 up the 640x480 region is left unchanged: every frame of it shows the plain picture"}},
        {"whole_window_flat",
         "draw/480",
         480,
         480,
         1,
         warnRegionFlat,
         {"at block 480 the 640x480 region is one flat block of a single colour"}},
        {"whole_window_not_yet_flat", "draw/320", 320, 320, 1, 0, {}},
        {"clipped_region",
         "draw/20,1,630,470,700,700",
         20,
         1,
         20,
         warnRegionUnchanged | warnRegionFlat | noteRegionClipped,
         {"from block 11 up the region's 10x10 inside the window is left unchanged: the frames show the plain "
          "picture until block 10",
          "at blocks 6 to 10 the region's 10x10 inside the window is one flat block of a single colour"}},
        {"below_one", "draw/2,-1", 2, -1, 4, warnBlockBelowOne, {belowOne}},
        {"empty_field_list", "draw/", 0, 0, 1, warnBlockBelowOne, {belowOne}},
        {"widest_walk",
         "draw/2147483647,-2147483648",
         INT32_MAX,
         INT32_MIN,
         int64_t{1} << 32,
         warnBlockBelowOne | warnRegionUnchanged | warnRegionFlat,
         {belowOne,
          "from block 481 up the 640x480 region is left unchanged: the frames show the plain picture until block 480",
          "at blocks 321 to 480 the 640x480 region is one flat block of a single colour"}},
    }),
    [](const testing::TestParamInfo<ReportCase> &info) { return std::string(info.param.name); });

// A text the reader turns down, the verdict it should get, and the sentence refusalText should
// give for it.
struct RefusedCase {
    const char *name;
    const char *text;
    CommandVerdict verdict;
    const char *reason;
};

std::ostream &operator<<(std::ostream &out, const RefusedCase &c) { return out << c.name; }

class Refused : public testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, SaysWhy) {
    const RefusedCase &c = GetParam();
    const CommandReport report = reportCommand(c.text, 640, 480);
    // A refused text is taken 0 times and carries no warning bits. Its only message is the refusal
    // sentence.
    EXPECT_EQ(report.taken, 0);
    EXPECT_EQ(report.command.verdict, c.verdict);
    EXPECT_EQ(report.warnings, 0u);
    EXPECT_EQ(refusalText(report), c.reason);
}

// These cases cover a missing keyword, the keyword in capitals, a missing slash, and a field count
// other than 1, 2 or 6.
INSTANTIATE_TEST_SUITE_P(Texts, Refused,
                         testing::ValuesIn(std::vector<RefusedCase>{
                             {"no_keyword", "hello", CommandVerdict::noKeyword, "it has no \"draw\""},
                             // Case matters, and the reason says so.
                             {"capital", "Draw/4", CommandVerdict::noKeyword,
                              "it has no \"draw\": case matters, and 'Draw' is not \"draw\""},
                             {"capitals", "x DRAW/4", CommandVerdict::noKeyword,
                              "it has no \"draw\": case matters, and 'DRAW' is not \"draw\""},
                             {"no_slash", "draw 4", CommandVerdict::noSlash, "no \"/\" follows \"draw\""},
                             {"five_fields", "draw/16,1,100,50,299", CommandVerdict::fieldCount,
                              "it has 5 fields; a command has 1, 2 or 6"},
                         }),
                         [](const testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); });

// A region the window cuts is a note, not a warning: the frames change its part inside.
TEST(Report, NotesARegionTheWindowClips) {
    // The region 1800..1999 x 1000..1099 passes the window's right and bottom edges, so only
    // 1800..1919 x 1000..1079 lies inside.
    const CommandReport report = reportCommand("draw/8,1,1800,1000,1999,1099", 1920, 1080);
    // Only the note bit is set. The part inside the window still changes, so nothing is warned.
    EXPECT_EQ(report.warnings, uint32_t{noteRegionClipped});
    EXPECT_TRUE(warningTexts(report).empty());
    EXPECT_EQ(noteTexts(report),
              std::vector<std::string>{"the region 1800,1000 to 1999,1099 reaches past the 1920x1080 "
                                       "window: frames change only 1800,1000 to 1919,1079"});
    // Both corners are inclusive, so a region ending at 1919,1079 is exactly inside the window and
    // gets no note.
    EXPECT_EQ(reportCommand("draw/8,1,1800,1000,1919,1079", 1920, 1080).warnings, 0u);
}

TEST(Report, LeavesTheTextAlone) {
    // reportCommand is handed a const char* and must leave the caller's text as it was.
    const char text[] = "draw/8,1,0,0,9,9";
    reportCommand(text, 640, 480);
    EXPECT_STREQ(text, "draw/8,1,0,0,9,9");
}

// A null text is refused like any text without a command, not read.
TEST(Report, NullTextIsRefused) { EXPECT_EQ(reportCommand(nullptr, 640, 480).taken, 0); }

TEST(Report, CountsFramesAsAHostDrawsThem) {
    const CommandReport report = reportCommand("draw/16,1", 640, 480);
    // The expected counts fit steps × second argument + third argument: 16 × 1 + 2 = 18, and 16 ×
    // 2 + 0 = 32.
    EXPECT_EQ(framesOfCommand(report, 1, 2), 18);
    EXPECT_EQ(framesOfCommand(report, 2, 0), 32);
    // A refused text has no walk, so it yields no frames whatever the arguments.
    EXPECT_EQ(framesOfCommand(reportCommand("hello", 640, 480), 1, 2), 0);
}

}  // namespace
}  // namespace pixelate::tools
