/*
 * Implements the command-line, window-handle, show-input, layout and web-link rules declared in
 * the header, as functions of plain values with no window involved. ParseSaverCommandLine hands
 * the parent-window argument to ParseWindowHandle, and OpenableWebLink runs WebLinkTarget first
 * and re-parses only what it allowed. The local ASCII helpers fold case without depending on the
 * locale.
 */
#include "apps/player/ScreenSaverUtils.h"

#include <QString>
#include <QUrl>

#include <cstdlib>

namespace nocteva {

namespace {

char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string LowerAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::uint32_t ParseWindowHandle(std::string_view text)
{
    int base = 10;
    // A bare "0x" (size 2) keeps base 10, so the loop meets 'x' and returns 0.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // Ten digits fit the 64-bit accumulator in either base; the final check catches decimals past
    // 32 bits, e.g. "4294967296" gives 0.
    if (text.empty() || text.size() > 10)
        return 0;
    std::uint64_t value = 0;
    for (char c : text) {
        int digit;
        if (IsAsciiDigit(c))
            digit = c - '0';
        else if (base == 16 && UpperAscii(c) >= 'A' && UpperAscii(c) <= 'F')
            digit = UpperAscii(c) - 'A' + 10;
        else
            return 0;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    return value > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(value);
}

TSaverCommandLine ParseSaverCommandLine(const std::vector<std::string>& args)
{
    TSaverCommandLine result;
    // The screensaver daemon's conventions, wherever they stand.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string arg = LowerAscii(args[i]);
        if (arg == "-root" || arg == "--root") {
            result.SaverMode = smShow;
            result.Host = TSaverHost::Root;
            return result;
        }
        if (arg == "-window-id" || arg == "--window-id") {
            result.SaverMode = smPreview;
            result.Host = TSaverHost::WindowId;
            // "-window-id" as the last argument leaves ParentWindow at 0.
            if (i + 1 < args.size())
                result.ParentWindow = ParseWindowHandle(args[i + 1]);
            return result;
        }
    }

    if (args.empty())
        return result; // configure
    std::string_view first = args[0];
    // Only the first letter counts, so "/p", "-P" and "preview" all select preview; {"/p", "0x1a"}
    // gives smPreview with window 26.
    if (!first.empty() && (first[0] == '-' || first[0] == '/'))
        first.remove_prefix(1);
    // An empty first argument, or one that is only "-" or "/", reaches the default and configures.
    switch (first.empty() ? '\0' : UpperAscii(first[0])) {
    case 'A': result.SaverMode = smChangePassword; break;
    case 'C': result.SaverMode = smConfigure; break;
    case 'L': result.SaverMode = smConfigureL; break;
    case 'P': result.SaverMode = smPreview; break;
    case 'S': result.SaverMode = smShow; break;
    default: result.SaverMode = smConfigure; break;
    }
    if (args.size() > 1)
        result.ParentWindow = ParseWindowHandle(args[1]);
    return result;
}

bool TShowInput::MouseMoved(int X, int Y)
{
    // A reference needs both stored coordinates above 0. From (100,100), a move to (105,111)
    // stops, since 11 > 10.
    const bool stop = FLastX > 0 && FLastY > 0 &&
                      (std::abs(FLastX - X) > MouseThreshold || std::abs(FLastY - Y) > MouseThreshold);
    FLastX = X;
    FLastY = Y;
    return stop;
}

TAnimationRect LayoutAnimationRect(int W, int H, bool UseStandardResolution, bool InterpolateToFullscreen,
                                   int WindowWidth, int WindowHeight)
{
    // E.g. 640x480 in a 1920x1080 window gives left 640, top 300; a window smaller in either
    // direction falls to the stretch.
    if (UseStandardResolution && !InterpolateToFullscreen && WindowWidth >= W && WindowHeight >= H)
        return {(WindowWidth - W) / 2, (WindowHeight - H) / 2, W, H};
    return {0, 0, WindowWidth - 1, WindowHeight - 1};
}

TWebLinkTarget WebLinkTarget(std::string_view address)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!address.empty() && blank(address.front()))
        address.remove_prefix(1);
    while (!address.empty() && blank(address.back()))
        address.remove_suffix(1);
    TWebLinkTarget target;
    if (address.empty())
        return target;

    // A scheme is letters, digits, "+", "-" and "." from a letter up to a
    // colon; "host:8080/…" is a host with a port, not a scheme.
    std::size_t end = 0;
    if (IsAsciiLetter(address[0])) {
        end = 1;
        while (end < address.size() &&
               (IsAsciiLetter(address[end]) || IsAsciiDigit(address[end]) || address[end] == '+' ||
                address[end] == '-' || address[end] == '.'))
            ++end;
    }
    const bool hasScheme = end > 0 && end < address.size() && address[end] == ':' &&
                           !(end + 1 < address.size() && IsAsciiDigit(address[end + 1]));
    if (!hasScheme) {
        target.Allowed = true;
        // "//example.org" only needs "http:" in front to become a full link.
        target.Url = (address.substr(0, 2) == "//" ? "http:" : "http://") + std::string(address);
        return target;
    }
    const std::string scheme = LowerAscii(address.substr(0, end));
    if (scheme == "http" || scheme == "https") {
        target.Allowed = true;
        target.Url = std::string(address);
    } else {
        target.Scheme = scheme;
    }
    return target;
}

TWebLinkTarget OpenableWebLink(std::string_view address)
{
    TWebLinkTarget target = WebLinkTarget(address);
    if (!target.Allowed)
        return target;
    // A link that does not parse strictly, or whose scheme came out
    // otherwise, is not opened.
    const QUrl url(QString::fromStdString(target.Url), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return target;
}

} // namespace nocteva
