/*
 * Decides the setup program's step sequence and its texts without any window. FollowingStep maps a
 * step and the answer its window was left with to the next step, and skips the author's licence
 * step when HasAuthorsLicense finds no visible character. The text functions fetch translated
 * titles and descriptions, or build the title page's lines from the screensaver description. All
 * functions are free and keep no state; a step number outside isWelcome..isFinished gives isEnd or
 * empty text.
 */
#include "apps/installer/InstallerSteps.h"

#include "core/model/ScreenSaverModel.h"
#include "core/platform/DateTime.h"
#include "core/translation/MessageRoutines.h"

#include <cstdio>
#include <optional>

namespace nocteva {

namespace {

// Bytes 0 to 32 and 127 count as blank or control; bytes from 128 upward count as visible, so a
// licence typed only in non-ASCII UTF-8 still counts as written.
bool IsBlankOrControl(unsigned char c)
{
    return c <= ' ' || c == 0x7F;
}

} // namespace

// Returns at the first visible byte, so an empty or all-blank licence gives false and the author's
// licence step is skipped.
bool HasAuthorsLicense(std::string_view creatorLicense)
{
    for (const char c : creatorLicense)
        if (!IsBlankOrControl(static_cast<unsigned char>(c)))
            return true;
    return false;
}

int FollowingStep(int step, TStepResult result, bool hasAuthorsLicense)
{
    // Asking from isEnd or any other out-of-range value ends the sequence, so a caller's loop
    // stops.
    if (step < isWelcome || step > isFinished)
        return isEnd;
    switch (result) {
    case TStepResult::Cancel:
        return isEnd;
    case TStepResult::Next: {
        int next = step + 1;
        // Example without an author's licence: Next on isLicense (1) gives 2, which is skipped to
        // isInstallation (3). Next on isFinished gives 5, which becomes isEnd.
        if (next == isAuthorsLicense && !hasAuthorsLicense)
            ++next;
        return next > isFinished ? isEnd : next;
    }
    case TStepResult::Back: {
        int previous = step - 1;
        // Back on isInstallation (3) without an author's licence gives 2, which is skipped to
        // isLicense (1). Back on isWelcome gives -1, which is clamped to isWelcome.
        if (previous == isAuthorsLicense && !hasAuthorsLicense)
            --previous;
        // The welcome step offers no way back.
        return previous < isWelcome ? isWelcome : previous;
    }
    }
    return isEnd;
}

int StepCount(bool hasAuthorsLicense)
{
    // These counts match the five enumerated steps, less the author's licence step when it is
    // skipped.
    return hasAuthorsLicense ? 5 : 4;
}

std::string_view StepTitleKey(int step)
{
    switch (step) {
    case isWelcome:
        return "capInstallationStepTitleWelcome";
    case isLicense:
        return "capInstallationStepTitleLicenseAgreement";
    case isAuthorsLicense:
        return "capInstallationStepTitleAuthorsLicenseAgreement";
    case isInstallation:
        return "capInstallationStepTitleInstallation";
    case isFinished:
        return "capInstallationStepTitleInstallationFinished";
    default:
        return {};
    }
}

std::string StepDescription(int step, const TScreenSaverInfo& info, const std::string& setupProgram)
{
    switch (step) {
    case isWelcome: {
        // As it is typed in a terminal.
        const std::string command = setupProgram.find_first_of(" \t'") == std::string::npos
                                        ? setupProgram
                                        : "\"" + setupProgram + "\"";
        return FormatText("txtInstallationStepDescWelcome", {command, info.ScreenSaverName});
    }
    case isLicense:
        return FormatText("txtEULA", {TranslateText("txtOpenSourceComponents")});
    case isAuthorsLicense:
        // The author's text is passed through untranslated and unformatted.
        return info.CreatorLicense;
    case isInstallation:
        return TranslateText("txtInstallationStepDescInstallation");
    case isFinished:
        return FormatText("txtInstallationStepDescInstallationFinished", {info.ScreenSaverName});
    default:
        return {};
    }
}

std::string CreationDateText(double creationDate, const TMonthNames& monthNames)
{
    const std::optional<TDateTimeParts> parts = DecodeDateTime(creationDate);
    // A value DecodeDateTime rejects gives an empty date, not a partial one.
    if (!parts)
        return {};
    char day[4], year[8];
    std::snprintf(day, sizeof day, "%02d", parts->Day);
    std::snprintf(year, sizeof year, "%04d", parts->Year);
    // Day 7 gives "07", month 3 picks monthNames[2], and a year is zero-padded to four digits; the
    // month is taken to lie in 1..12.
    return std::string(day) + "." + monthNames[static_cast<std::size_t>(parts->Month - 1)] + "." + year;
}

std::string CreatedByText(const TScreenSaverInfo& info, const TMonthNames& monthNames)
{
    // With no creator record, both names are filled in as empty strings and the date still
    // appears.
    const TPersonalInfo* creator = info.CreatorInfo();
    return FormatText("txtCreatedBy", {creator ? creator->FirstName : std::string(),
                                       creator ? creator->LastName : std::string(),
                                       CreationDateText(info.CreationDate, monthNames)});
}

std::string ProductLineText(const TScreenSaverInfo& info)
{
    // The blank is always added, even when the version is empty.
    return info.ProductName + " " + info.ProductVersion;
}

} // namespace nocteva
