// A script of command texts checked line by line: each finding on its line, pointing at
// its column, in the compilers' form.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_check.h"

namespace pixelate::tools {
namespace {

std::vector<std::string> diagnostics(const std::string &text) {
    std::vector<std::string> lines;
    for (const ScriptFinding &finding : checkScript(text, 640, 480).findings)
        lines.push_back(diagnosticLine("s.txt", finding));
    return lines;
}

struct ScriptCase {
    const char *name;
    std::string text;
    std::vector<std::string> lines;
};

std::ostream &operator<<(std::ostream &out, const ScriptCase &c) { return out << c.name; }

class Script : public testing::TestWithParam<ScriptCase> {};

TEST_P(Script, PointsAtEachFinding) { EXPECT_EQ(diagnostics(GetParam().text), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(
    Texts, Script,
    testing::ValuesIn(std::vector<ScriptCase>{
        {"clean", "draw/16,1\ndraw/4\n", {}},
        // Blank lines count in the numbering; a \r before the line's end is not part of the text.
        {"blank_lines_and_crlf",
         "\r\n  \t\n  redraw/4\r\n",
         {"s.txt:3:3: warning: the library skips 're' before \"draw\""}},
        {"no_newline_at_the_end", "draw/1\nhello", {"s.txt:2:1: error: refused: it has no \"draw\""}},
        // A lone \r ends a line as editors end it; \r\n ends one line.
        {"lone_carriage_returns",
         "draw/4\rredraw/4\r\n\rhello\r",
         {"s.txt:2:1: warning: the library skips 're' before \"draw\"", "s.txt:4:1: error: refused: it has no \"draw\""}},
        // Bytes that are no part of valid UTF-8, and control characters, are shown as \xNN.
        {"invalid_utf8_shown_escaped",
         "draw/8px\xff\xc3\xa9\xe0\x80\x80\x1b[2J,1",
         {"s.txt:1:7: warning: the library ignores 'px\\xFF\xc3\xa9\\xE0\\x80\\x80\\x1B[2J' after a number"}},
        {"no_slash", "  draw 4", {"s.txt:1:3: error: refused: no \"/\" follows \"draw\""}},
        {"five_fields",
         "draw/16,1,100,50,299",
         {"s.txt:1:6: error: refused: it has 5 fields; a command has 1, 2 or 6"}},
        {"word_before_the_slash", "drawn /4", {"s.txt:1:5: warning: the library skips 'n' between \"draw\" and \"/\""}},
        {"ignored_in_the_last_field",
         "draw/8,1,0,0,99,99 px",
         {"s.txt:1:20: warning: the library ignores 'px' after a number"}},
        {"region_outside",
         "draw/4,1,700,10,799,99",
         {"s.txt:1:10: warning: the region 700,10 to 799,99 misses the 640x480 window: the picture is left unchanged"}},
        {"several_on_a_line",
         "redraw/0,2;x",
         {"s.txt:1:1: warning: the library skips 're' before \"draw\"",
          "s.txt:1:11: warning: the library ignores ';x' after a number",
          "s.txt:1:8: warning: block sizes below 1 are drawn as 1: the picture unchanged"}},
        // Comments: a line whose first character that is not white space is "#"; the
        // numbering counts them. A "#" anywhere else is read as text, with a warning.
        {"comments",
         "# intro\n  #draw/8,1,0,0,9,9\n\t# draw/16 fades the sign in\nhello",
         {"s.txt:4:1: error: refused: it has no \"draw\""}},
        {"comment_after_a_command",
         "draw/16,1 # fade",
         {"s.txt:1:11: warning: the library ignores '# fade' after a number",
          "s.txt:1:11: warning: only a line starting with '#' is a comment: this line runs as draw/16,1"}},
        {"capital",
         "Draw/4",
         {"s.txt:1:1: error: refused: it has no \"draw\": case matters, and 'Draw' is not \"draw\""}},
        {"capital_further_on",
         "go DRAW/4",
         {"s.txt:1:4: error: refused: it has no \"draw\": case matters, and 'DRAW' is not \"draw\""}},
        {"clipped",
         "draw/4,1,600,400,699,499",
         {"s.txt:1:10: note: the region 600,400 to 699,499 reaches past the 640x480 window: frames change only "
          "600,400 to 639,479"}},
        // A host's text ends at a zero byte: what follows is never seen.
        {"zero_byte",
         std::string("draw/4\0,1,0,0,9,9", 17),
         {"s.txt:1:7: warning: the text ends at this zero byte: the library never sees the rest"}},
    }),
    [](const testing::TestParamInfo<ScriptCase> &info) { return std::string(info.param.name); });

TEST(Script, CountsCommandsErrorsAndWarnings) {
    const ScriptCheck check =
        checkScript("draw/4\n\nhello\n# a comment\nredraw/4\ndraw 4\ndraw/4,1,600,0,699,9\n", 640, 480);
    EXPECT_EQ(check.commands, 5);
    EXPECT_EQ(check.errors, 2);
    EXPECT_EQ(check.warnings, 1);
    EXPECT_EQ(check.notes, 1);
}

}  // namespace
}  // namespace pixelate::tools
