// The player's command line, its input rule and its layout, without a screen.

#include "apps/player/ScreenSaverUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nocteva {
namespace {

// Wraps each argument in brackets and joins them with spaces, so failures tell an empty argument
// from none: {} gives "", {""} gives "[]", and {"/p", "12"} gives "[/p] [12]".
std::string Joined(const std::vector<std::string>& args)
{
    std::string s;
    // A space goes before every piece but the first; after the first piece s always holds at least
    // "[]", so a later empty argument still gets its separator.
    for (const std::string& a : args)
        s += (s.empty() ? "" : " ") + ("[" + a + "]");
    return s;
}

// Each case pairs the arguments with the expected mode, parent number and host convention. The
// table pins down these rules: a parent that is missing, not a number, negative or above 2^32-1
// reads as 0, and a 0x prefix reads as hex. The daemon words match as whole words in any case with
// one or two dashes, even after other arguments.
TEST(SaverCommandLineTest, FirstLetterPicksTheModeAndTheSecondArgumentIsTheParent)
{
    using H = TSaverHost;
    struct TCase {
        std::vector<std::string> Args;
        TSaverCommandLine Expected;
    };
    // Cases are grouped by convention; the last two show that a near match of a daemon word falls
    // back to the first-letter rule.
    const TCase cases[] = {
        {{}, {smConfigure, 0, H::Classic}},
        {{"/c"}, {smConfigure, 0, H::Classic}},
        {{"/c:1234"}, {smConfigure, 0, H::Classic}}, // the number after the colon is no parent
        {{"/L"}, {smConfigureL, 0, H::Classic}},
        {{"/x"}, {smConfigure, 0, H::Classic}},
        {{"/"}, {smConfigure, 0, H::Classic}},
        {{""}, {smConfigure, 0, H::Classic}},
        {{"//s"}, {smConfigure, 0, H::Classic}}, // one delimiter only is removed
        {{"/s"}, {smShow, 0, H::Classic}},
        {{"-S"}, {smShow, 0, H::Classic}},
        {{"/screensaver"}, {smShow, 0, H::Classic}},
        {{"s"}, {smShow, 0, H::Classic}},
        {{"/p", "132456"}, {smPreview, 132456, H::Classic}},
        {{"/p"}, {smPreview, 0, H::Classic}},
        {{"/p", "0x1a00007"}, {smPreview, 0x1a00007, H::Classic}},
        {{"/p", "12ab"}, {smPreview, 0, H::Classic}},
        {{"/p", "-5"}, {smPreview, 0, H::Classic}},
        {{"/p", "4294967296"}, {smPreview, 0, H::Classic}}, // beyond 32 bits
        {{"/p", "4294967295"}, {smPreview, 4294967295u, H::Classic}},
        {{"/a", "77"}, {smChangePassword, 77, H::Classic}},
        {{"/s", "x"}, {smShow, 0, H::Classic}},
        // The screensaver daemon's conventions.
        {{"-root"}, {smShow, 0, H::Root}},
        {{"--root"}, {smShow, 0, H::Root}},
        {{"-ROOT"}, {smShow, 0, H::Root}},
        {{"-window-id", "0x200003"}, {smPreview, 0x200003, H::WindowId}},
        {{"--window-id", "4711"}, {smPreview, 4711, H::WindowId}},
        {{"-window-id"}, {smPreview, 0, H::WindowId}},
        {{"-fps", "-root"}, {smShow, 0, H::Root}},
        // Not the daemon's: the first letter counts.
        {{"-rooted"}, {smConfigure, 0, H::Classic}},
        {{"/root"}, {smConfigure, 0, H::Classic}},
    };
    for (const TCase& c : cases) {
        // The bracketed form names the failing case, so the "" case and the empty case stay
        // distinct in the output.
        SCOPED_TRACE(Joined(c.Args));
        EXPECT_EQ(ParseSaverCommandLine(c.Args), c.Expected);
    }
}

// Each case is a sequence of moves with the expected result of each call. A move ends the show
// only when it differs by more than 10 in x or y from the last recorded position. For example, 100
// to 111 ends it, while 100 to 110 does not.
TEST(ShowInputTest, OnlyAMoveOfMoreThanTenPixelsFromARecordedPositionEndsTheShow)
{
    struct TMove {
        int X, Y;
        bool Stops;
    };
    struct TCase {
        const char* Name;
        std::vector<TMove> Moves;
    };
    // The zero cases show that a position with x or y of 0 is not recorded. The next move then
    // only records and does not end the show.
    const TCase cases[] = {
        {"the first move only records, however far", {{500, 500, false}, {505, 505, false}}},
        {"5 pixels do not end it", {{100, 100, false}, {105, 95, false}, {110, 100, false}}},
        {"11 pixels in x do", {{100, 100, false}, {111, 100, true}}},
        {"11 pixels in y do", {{100, 100, false}, {100, 89, true}}},
        {"10 pixels do not", {{100, 100, false}, {110, 90, false}}},
        {"each move is the next reference", {{100, 100, false}, {108, 100, false}, {116, 100, false}}},
        {"x of 0 is no reference", {{0, 300, false}, {400, 300, false}, {411, 300, true}}},
        {"y of 0 is no reference", {{300, 0, false}, {300, 400, false}, {300, 389, true}}},
        {"a move to 0 after a reference still ends it", {{300, 300, false}, {0, 300, true}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh input per case, so no recorded position carries over from an earlier case.
        TShowInput input;
        for (const TMove& m : c.Moves)
            EXPECT_EQ(input.MouseMoved(m.X, m.Y), m.Stops) << m.X << "," << m.Y;
    }
}

// Centring uses (window - size) / 2 in each axis, so 1025x769 around 640x480 gives 192 and 144.
// Any other case fills the window, and its last two fields are one less than the window size, for
// example 639 and 479 for 640x480.
TEST(LayoutAnimationTest, CentredAtItsOwnSizeOnlyWhenKeptUnscaledAndItFits)
{
    struct TCase {
        int W, H;
        bool Standard, Interpolate;
        int WindowWidth, WindowHeight;
        TAnimationRect Expected;
    };
    const TCase cases[] = {
        {640, 480, true, false, 1024, 768, {192, 144, 640, 480}},
        {640, 480, true, false, 1025, 769, {192, 144, 640, 480}}, // division truncates
        {640, 480, true, false, 640, 480, {0, 0, 640, 480}},
        {800, 600, true, false, 640, 480, {0, 0, 639, 479}},  // too small: stretched
        {800, 600, true, false, 1024, 500, {0, 0, 1023, 499}}, // too low
        {640, 480, true, true, 1024, 768, {0, 0, 1023, 767}},
        {640, 480, false, false, 1024, 768, {0, 0, 1023, 767}},
        {640, 480, false, true, 640, 480, {0, 0, 639, 479}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + " in " + std::to_string(c.WindowWidth) +
                     "x" + std::to_string(c.WindowHeight) + (c.Standard ? " standard" : "") +
                     (c.Interpolate ? " interpolate" : ""));
        EXPECT_EQ(LayoutAnimationRect(c.W, c.H, c.Standard, c.Interpolate, c.WindowWidth, c.WindowHeight),
                  c.Expected);
    }
}

// The cases fix these rules: surrounding spaces are trimmed and the case of the scheme is kept. A
// host, a host with a port, or a leading "//" gets http added. Any other scheme is refused and
// reported in lower case, and a blank address reports no scheme.
TEST(WebLinkTargetTest, OnlyHttpAndHttpsOpenAndAMissingSchemeMeansHttp)
{
    struct TCase {
        const char* Address;
        TWebLinkTarget Expected;
    };
    const TCase cases[] = {
        {"http://example.org/a?b=c", {true, "http://example.org/a?b=c", ""}},
        {"  HTTPS://example.org  ", {true, "HTTPS://example.org", ""}},
        {"www.example.org", {true, "http://www.example.org", ""}},
        {"www.example.org:8080/x", {true, "http://www.example.org:8080/x", ""}},
        {"localhost:80", {true, "http://localhost:80", ""}},
        {"//example.org/x", {true, "http://example.org/x", ""}},
        {"file:///etc/passwd", {false, "", "file"}},
        {"javascript:alert(1)", {false, "", "javascript"}},
        {"mailto:someone@example.org", {false, "", "mailto"}},
        {"Smb://server/share", {false, "", "smb"}},
        {"x-custom+app.v2:run", {false, "", "x-custom+app.v2"}},
        {"   ", {false, "", ""}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Address);
        // The address is the trace label, so a failure names the input that produced it.
        EXPECT_EQ(WebLinkTarget(c.Address), c.Expected);
    }
}

} // namespace
} // namespace nocteva
