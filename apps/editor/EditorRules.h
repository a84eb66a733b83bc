#pragma once
// The editor's rules as plain code: its actions with their names, images and
// enable rules, the zoom steps, and the texts of caption and status bar.
// The windows only show what these give them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nocteva {

// Every user command of the editor, in menu order within each menu.
enum class TEditorAction : int {
    acNew,
    acOpenProject,
    acSaveProject,
    acSaveProjectAs,
    acCompileSaver,
    acCompileInstaller,
    acInstallSaver,
    acQuit,
    acNewPictureSequence,
    acNewLogoSequence,
    acNewMovieSequence,
    acNewScrollTextSequence,
    acInsertFlyingText,
    acNewPSSSSequence,
    acInsertPauseSequence,
    acInsertEmptySequence,
    acCloneSequence,
    acDeleteSequence,
    acMoveSequenceUp,
    acMoveSequenceDown,
    acCenter,
    acCenterHorizontal,
    acCenterVertical,
    acDeleteFlightPathPoint,
    acZoomOut,
    acZoomIn,
    acPreviewSequence,
    acPreview,
    acScreensaverOptions,
    acPersonalInfo,
    acShowManual,
    acAbout,
    acUndo,
    acRedo,
};
inline constexpr int EditorActionCount = static_cast<int>(TEditorAction::acRedo) + 1;

struct TEditorActionInfo {
    TEditorAction Action;
    const char* Name;     // the action's component name, "acNew"
    const char* Category; // "Datei", "Bearbeiten", "Ansicht", "Einstellungen", "Hilfe"
    int ImageIndex;       // in the editor's image list
};

// The table of all actions, indexed by the action's number.
const std::vector<TEditorActionInfo>& EditorActions();
const TEditorActionInfo& EditorActionInfo(TEditorAction action);

// The image of a sequence kind by its exact class name: that of the action
// that inserts the kind; -1 for other classes.
int SequenceImageIndex(std::string_view className);

// What the enable rules look at.
struct TEditorState {
    bool HasProject = false;
    bool NeedsSaving = false;
    int SequenceCount = 0;
    int CurrentSequenceIndex = -1;
    double ZoomFactor = 1.0;
    // What the visual editor of the current sequence can do.
    bool CanCenterHorizontal = false;
    bool CanCenterVertical = false;
    bool CanDeleteFlightPathPoint = false;
    // What the undo stack holds.
    bool CanUndo = false;
    bool CanRedo = false;

    // A sequence is selected: the index names one of the project's sequences.
    bool HasCurrentSequence() const
    {
        return HasProject && CurrentSequenceIndex >= 0 && CurrentSequenceIndex < SequenceCount;
    }
};

bool ActionEnabled(TEditorAction action, const TEditorState& state);

// Zoom: steps of 0.25 from 0.25 up to 8.0; 1.0 at start.
inline constexpr double ZoomStep = 0.25;
inline constexpr double MinZoomFactor = 0.25;
inline constexpr double MaxZoomFactor = 8.0;

// "Enlarge" (acZoomOut) and "reduce" (acZoomIn), kept within the range.
double EnlargedZoom(double zoom);
double ReducedZoom(double zoom);

// Hours, minutes, seconds and milliseconds of a duration, each followed by
// its suffix, leaving out parts that are zero and parts without a suffix;
// "0" when nothing is left.
std::string FormatDuration(std::int64_t milliseconds, std::optional<std::string_view> hoursSuffix,
                           std::optional<std::string_view> minutesSuffix,
                           std::optional<std::string_view> secondsSuffix,
                           std::optional<std::string_view> millisecondsSuffix);

// "N Byte", "N KBytes", "N MBytes" or "N GBytes": the unit follows the count
// of decimal digits in groups of three, the number is divided by the power
// of 1024 (so 1000 bytes read "0 KBytes"). Below 10 MBytes the megabytes
// carry one decimal ("1.0 MBytes"), with the user's decimal separator.
std::string FormatByteSize(std::int64_t bytes, std::string_view decimalSeparator = ".");

// The zoom factor as "#0.00" with the given decimal separator.
std::string FormatZoomFactor(double zoom, std::string_view decimalSeparator);

// The window caption: "Nocteva", with an open project " - " and its name.
std::string EditorCaption(const std::string* projectName);

// The four status bar texts of an open project, in the current language.
struct TStatusFigures {
    int SequenceCount = 0;
    std::int64_t OverallDuration = 0; // milliseconds
    std::int64_t MediaSize = 0;       // bytes
    double ZoomFactor = 1.0;
};
std::vector<std::string> StatusTexts(const TStatusFigures& figures, std::string_view decimalSeparator);

// The file name the setup program's save dialog starts with: "Setup_" and
// the project's name (no extension on this system).
std::string SetupFileSuggestion(const std::string& projectName);

} // namespace nocteva
