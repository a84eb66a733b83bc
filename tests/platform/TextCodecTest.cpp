/*
 * Exercises the text helpers: conversion between UTF-8 and code page 1252 in both directions,
 * ASCII and UTF-8 case-insensitive comparison, trimming, escaping text for terminal output with an
 * optional length limit, and the Format function with its placeholders and errors.
 */
#include "core/platform/Format.h"
#include "core/platform/TextCodec.h"
#include "core/platform/Exceptions.h"

#include <gtest/gtest.h>

using namespace nocteva;

TEST(TextCodec, Cp1252RoundTripsGermanAndReplacesTheRest)
{
    struct Case {
        std::string utf8;
        std::string bytes;
    };
    // Each case must convert both ways, so every character here has to exist in code page 1252.
    const Case cases[] = {
        {"Grüße aus Köln: Äpfel, Öl, Übermaß", "Gr\xFC\xDF" "e aus K\xF6ln: \xC4pfel, \xD6l, \xDC" "berma\xDF"},
        {"5 € – „Zitat“ …", "5 \x80 \x96 \x84Zitat\x93 \x85"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.bytes);
        EXPECT_EQ(Cp1252ToUtf8(c.bytes), c.utf8);
    }
    // Outside the code page, and malformed UTF-8, become "?".
    EXPECT_EQ(Utf8ToCp1252("日本 ok"), "?? ok");
    // The lead byte without a continuation byte becomes one "?", and the "(" after it is kept as
    // itself.
    EXPECT_EQ(Utf8ToCp1252("a\xC3(b"), "a?(b");
    // A four-byte code point yields a single "?", one per character rather than one per byte.
    EXPECT_EQ(Utf8ToCp1252("\xF0\x9F\x98\x80"), "?");
    // Every byte survives the trip through UTF-8, undefined ones included.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(TextCodec, CaseInsensitiveComparisons)
{
    EXPECT_TRUE(SameTextAscii("TScreenSaverInfo", "tscreensaverinfo"));
    // The trailing space counts, so the comparison does not trim.
    EXPECT_FALSE(SameTextAscii("capEnd ", "capEnd"));
    EXPECT_LT(CompareTextAscii("EMail", "FirstName"), 0);
    // The texts are equal ignoring case up to the shorter one's end, and the shorter sorts first.
    EXPECT_LT(CompareTextAscii("ZIP", "zipper"), 0);
    EXPECT_TRUE(SameTextUtf8("Überblendung", "üBERBLENDUNG"));
    // Only case is folded; a letter with an umlaut never matches its plain form.
    EXPECT_FALSE(SameTextUtf8("Über", "Uber"));
    EXPECT_EQ(TrimText(" \t x y \r\n"), "x y");
}

TEST(TextCodec, PrintableTextEscapesWhatCouldDriveATerminal)
{
    struct Case {
        std::string in;
        std::size_t max;
        std::string out;
    };
    const Case cases[] = {
        {"Grüße € ok", 0, "Grüße € ok"},
        {"\x1B]0;title\x07name", 0, "\\x1B]0;title\\x07name"},       // OSC: sets a terminal's title
        {"a\x1B[2Jb\x7F", 0, "a\\x1B[2Jb\\x7F"},                      // clear screen, DEL
        {"line\nfake: ok\r\t", 0, "line\\nfake: ok\\r\\t"},
        {"\xC2\x9B" "31m", 0, "\\xC2\\x9B31m"},                          // C1 CSI as UTF-8
        {"bad \xFF\xC3(", 0, "bad \\xFF\\xC3("},                        // not UTF-8
        {"abcdef", 3, "abc..."},
        {"äöü", 3, "äöü"},
        {"äöüß", 2, "äö..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintableText(c.in, c.max), c.out) << c.in;
}

TEST(Format, PlaceholdersAndErrors)
{
    EXPECT_EQ(Format("Created by %s %s at %s", {"Anna", "Berg", "12.12.2026"}), "Created by Anna Berg at 12.12.2026");
    EXPECT_EQ(Format(", %s,  number x %d, number y %d", {"spiral", 4, -3}), ", spiral,  number x 4, number y -3");
    // An index picks the argument, so "%1:s" takes "b"; "%%" gives a literal percent sign.
    EXPECT_EQ(Format("%1:s-%0:s %%", {"a", "b"}), "b-a %");
    // Width pads on the left, "-" pads on the right, precision on "%d" pads with zeros, and "%x"
    // writes upper-case hex.
    EXPECT_EQ(Format("[%5d|%-4s|%.3d|%x]", {42, "ab", 7, 255}), "[   42|ab  |007|FF]");
    EXPECT_EQ(Format("%.2f", {2.345}), "2.35");
    // A type mismatch, too few arguments and a lone "%" each throw.
    EXPECT_THROW(Format("%d", {"text"}), EConvertError);
    EXPECT_THROW(Format("%s %s", {"one"}), EConvertError);
    EXPECT_THROW(Format("%", {}), EConvertError);
}
