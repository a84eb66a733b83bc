#pragma once
// The setup program's step sequence as plain code: which step follows which
// answer, what each step says, and the title page's texts. The windows only
// show what these give them.

#include <array>
#include <string>
#include <string_view>

namespace nocteva {

class TScreenSaverInfo;

// What a step window was left with.
enum class TStepResult : int { Back = 0, Next = 1, Cancel = 2 };

// The steps in their order; the author's licence step has a window only when
// the author wrote a licence.
enum TInstallStep : int {
    isWelcome = 0,
    isLicense = 1,
    isAuthorsLicense = 2,
    isInstallation = 3,
    isFinished = 4,
    isEnd = -1, // the sequence is over
};

// True when the author's licence text, without blanks and control characters
// at either end, is not empty.
bool HasAuthorsLicense(std::string_view creatorLicense);

// The step the answer on STEP leads to (isEnd when the sequence is over).
// The author's licence step without a licence is passed over in the
// direction of travel.
int FollowingStep(int step, TStepResult result, bool hasAuthorsLicense);

// How many step windows the user goes through: four, or five with an
// author's licence.
int StepCount(bool hasAuthorsLicense);

// The dictionary key of the step's title.
std::string_view StepTitleKey(int step);
// The step's description in the current language: its text with the
// screensaver name (and on the welcome step the command that removes it
// again: SETUPPROGRAM, the setup program's file name, with "--uninstall")
// filled in, the product's licence with the open-source notices, or the
// author's licence as it was typed.
std::string StepDescription(int step, const TScreenSaverInfo& info, const std::string& setupProgram);

// The abbreviated month names, January first.
using TMonthNames = std::array<std::string, 12>;

// "dd.mmm.yyyy": two-digit day, abbreviated month name, four-digit year;
// empty for a value that is no date.
std::string CreationDateText(double creationDate, const TMonthNames& monthNames);

// The title page's second line: "txtCreatedBy" with the creator's first and
// last name and the creation date.
std::string CreatedByText(const TScreenSaverInfo& info, const TMonthNames& monthNames);
// The title page's third line: product name, a blank, product version.
std::string ProductLineText(const TScreenSaverInfo& info);

} // namespace nocteva
