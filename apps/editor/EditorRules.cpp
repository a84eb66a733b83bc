/*
 * Holds the editor's action table and the image of each action, maps sequence class names to those
 * images, decides which actions are enabled from a TEditorState snapshot, steps the zoom, and
 * builds the caption and status-bar texts. StatusTexts combines FormatDuration, FormatByteSize and
 * FormatZoomFactor with translated labels; the caller supplies the figures and the decimal
 * separator.
 */
#include "apps/editor/EditorRules.h"

#include "core/translation/MessageRoutines.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace nocteva {

const std::vector<TEditorActionInfo>& EditorActions()
{
    using A = TEditorAction;
    // The rows follow the enum's order, because EditorActionInfo indexes this table by the
    // action's number; a new enum value needs its row at the same place. The static table is built
    // once, on the first call.
    static const std::vector<TEditorActionInfo> actions = {
        {A::acNew, "acNew", "Datei", 0},
        {A::acOpenProject, "acOpenProject", "Datei", 1},
        {A::acSaveProject, "acSaveProject", "Datei", 2},
        {A::acSaveProjectAs, "acSaveProjectAs", "Datei", 2},
        {A::acCompileSaver, "acCompileSaver", "Datei", 16},
        {A::acCompileInstaller, "acCompileInstaller", "Datei", 10},
        {A::acInstallSaver, "acInstallSaver", "Datei", 34},
        {A::acQuit, "acQuit", "Datei", 6},
        {A::acNewPictureSequence, "acNewPictureSequence", "Bearbeiten", 11},
        {A::acNewLogoSequence, "acNewLogoSequence", "Bearbeiten", 24},
        {A::acNewMovieSequence, "acNewMovieSequence", "Bearbeiten", 13},
        {A::acNewScrollTextSequence, "acNewScrollTextSequence", "Bearbeiten", 20},
        {A::acInsertFlyingText, "acInsertFlyingText", "Bearbeiten", 29},
        {A::acNewPSSSSequence, "acNewPSSSSequence", "Bearbeiten", 28},
        {A::acInsertPauseSequence, "acInsertPauseSequence", "Bearbeiten", 31},
        {A::acInsertEmptySequence, "acInsertEmptySequence", "Bearbeiten", 32},
        {A::acCloneSequence, "acCloneSequence", "Bearbeiten", 33},
        {A::acDeleteSequence, "acDeleteSequence", "Bearbeiten", 19},
        {A::acMoveSequenceUp, "acMoveSequenceUp", "Bearbeiten", 21},
        {A::acMoveSequenceDown, "acMoveSequenceDown", "Bearbeiten", 22},
        {A::acCenter, "acCenter", "Bearbeiten", 23},
        {A::acCenterHorizontal, "acCenterHorizontal", "Bearbeiten", 26},
        {A::acCenterVertical, "acCenterVertical", "Bearbeiten", 27},
        {A::acDeleteFlightPathPoint, "acDeleteFlightPathPoint", "Bearbeiten", 25},
        {A::acZoomOut, "acZoomOut", "Ansicht", 5},
        {A::acZoomIn, "acZoomIn", "Ansicht", 4},
        {A::acPreviewSequence, "acPreviewSequence", "Ansicht", 30},
        {A::acPreview, "acPreview", "Ansicht", 14},
        {A::acScreensaverOptions, "acScreensaverOptions", "Einstellungen", 9},
        {A::acPersonalInfo, "acPersonalInfo", "Einstellungen", 15},
        {A::acShowManual, "acShowManual", "Hilfe", 7},
        {A::acAbout, "acAbout", "Hilfe", 8},
        {A::acUndo, "acUndo", "Bearbeiten", 3},
        {A::acRedo, "acRedo", "Bearbeiten", 12},
    };
    return actions;
}

const TEditorActionInfo& EditorActionInfo(TEditorAction action)
{
    return EditorActions()[static_cast<std::size_t>(action)];
}

int SequenceImageIndex(std::string_view className)
{
    // Each number equals the image of the action that inserts that kind, e.g. TLogoSequence 24
    // like acNewLogoSequence; names are compared exactly.
    static const std::pair<std::string_view, int> images[] = {
        {"TSlideSequence", 11},     {"TLogoSequence", 24},     {"TScrollTextSequence", 20},
        {"TFlyingTextSequence", 29}, {"TMovieSequence", 13},    {"TPSSSWaveSequence", 28},
        {"TPauseSequence", 31},      {"TEmptyPageSequence", 32},
    };
    for (const auto& [name, image] : images)
        if (name == className)
            return image;
    return -1;
}

bool ActionEnabled(TEditorAction action, const TEditorState& s)
{
    using A = TEditorAction;
    // Selected means a project is open and the index lies within 0 to SequenceCount - 1.
    const bool selected = s.HasCurrentSequence();
    switch (action) {
    case A::acNew:
    case A::acOpenProject:
    case A::acQuit:
    case A::acPersonalInfo:
    case A::acShowManual:
    case A::acAbout:
        return true;
    case A::acSaveProject:
        return s.HasProject && s.NeedsSaving;
    case A::acSaveProjectAs:
    case A::acNewPictureSequence:
    case A::acNewLogoSequence:
    case A::acNewMovieSequence:
    case A::acNewScrollTextSequence:
    case A::acInsertFlyingText:
    case A::acNewPSSSSequence:
    case A::acInsertPauseSequence:
    case A::acInsertEmptySequence:
    case A::acCompileSaver:
    case A::acCompileInstaller:
    case A::acInstallSaver:
    case A::acScreensaverOptions:
        return s.HasProject;
    case A::acCloneSequence:
    case A::acDeleteSequence:
    case A::acPreviewSequence:
        return selected;
    case A::acMoveSequenceUp:
        return s.HasProject && s.CurrentSequenceIndex > 0;
    case A::acMoveSequenceDown:
        // With 5 sequences, index 4 is the last one and cannot move down.
        return selected && s.CurrentSequenceIndex < s.SequenceCount - 1;
    case A::acZoomOut:
        // acZoomOut enlarges, so it stays enabled until the factor reaches 8.0; it also needs a
        // non-negative sequence index.
        return s.HasProject && s.ZoomFactor < MaxZoomFactor && s.CurrentSequenceIndex >= 0;
    case A::acZoomIn:
        return s.HasProject && s.ZoomFactor > MinZoomFactor && s.CurrentSequenceIndex >= 0;
    case A::acCenter:
        return selected && s.CanCenterHorizontal && s.CanCenterVertical;
    case A::acCenterHorizontal:
        return selected && s.CanCenterHorizontal;
    case A::acCenterVertical:
        return selected && s.CanCenterVertical;
    case A::acPreview:
        return s.HasProject && s.SequenceCount > 0;
    case A::acDeleteFlightPathPoint:
        return selected && s.CanDeleteFlightPathPoint;
    case A::acUndo:
        return s.HasProject && s.CanUndo;
    case A::acRedo:
        return s.HasProject && s.CanRedo;
    }
    // Reached only for a value outside the enum's list.
    return false;
}

double EnlargedZoom(double zoom)
{
    // From 7.9 the step gives min(8.15, 8.0) = 8.0; at 8.0 the zoom stays unchanged.
    return zoom < MaxZoomFactor ? std::min(zoom + ZoomStep, MaxZoomFactor) : zoom;
}

double ReducedZoom(double zoom)
{
    return zoom > MinZoomFactor ? std::max(zoom - ZoomStep, MinZoomFactor) : zoom;
}

std::string FormatDuration(std::int64_t milliseconds, std::optional<std::string_view> hoursSuffix,
                           std::optional<std::string_view> minutesSuffix,
                           std::optional<std::string_view> secondsSuffix,
                           std::optional<std::string_view> millisecondsSuffix)
{
    std::string text;
    // A part is appended only when it has a suffix and a non-zero value, in the order hours,
    // minutes, seconds, milliseconds. For 3723004 ms with all four suffixes, the parts are 1, 2, 3
    // and 4.
    const auto part = [&](const std::optional<std::string_view>& suffix, std::int64_t value) {
        if (suffix && value != 0) {
            text += std::to_string(value);
            text += *suffix;
        }
    };
    // Hours are not reduced to days, so 90000000 ms gives 25 hours.
    part(hoursSuffix, milliseconds / 3600000);
    part(minutesSuffix, milliseconds / 60000 % 60);
    part(secondsSuffix, milliseconds / 1000 % 60);
    part(millisecondsSuffix, milliseconds % 1000);
    return text.empty() ? "0" : text;
}

std::string FormatByteSize(std::int64_t bytes, std::string_view decimalSeparator)
{
    // The group is the count of decimal digits minus one, divided by three. 999 gives 2/3 = 0, so
    // Byte. 1000 gives 3/3 = 1, so KBytes, and the text reads "0 KBytes". Zero or negative sizes
    // give group 0. From 10^12 bytes on, the group is 4 and falls to the Byte text.
    const int group = bytes <= 0 ? 0 : static_cast<int>(std::trunc(std::log10(static_cast<double>(bytes)))) / 3;
    switch (group) {
    case 1:
        return std::to_string(bytes / 1024) + " KBytes";
    case 2:
        if (bytes < 10 * 1048576) {
            // Below 10 MBytes whole numbers say too little (a picture of a
            // megabyte would read 0): tenths, rounded.
            const std::int64_t tenths = (bytes * 10 + 1048576 / 2) / 1048576;
            return std::to_string(tenths / 10) + std::string(decimalSeparator) + std::to_string(tenths % 10) +
                   " MBytes";
        }
        return std::to_string(bytes / 1048576) + " MBytes";
    case 3:
        return std::to_string(bytes / 1073741824) + " GBytes";
    default:
        return std::to_string(bytes) + " Byte";
    }
}

std::string FormatZoomFactor(double zoom, std::string_view decimalSeparator)
{
    char text[64];
    // Two decimals, then the first '.' is replaced by the given separator: 1.25 with "," reads
    // "1,25".
    std::snprintf(text, sizeof text, "%.2f", zoom);
    std::string result = text;
    if (const std::size_t dot = result.find('.'); dot != std::string::npos)
        result.replace(dot, 1, decimalSeparator);
    return result;
}

std::string EditorCaption(const std::string* projectName)
{
    // A null pointer means no project is open.
    return projectName ? "Nocteva - " + *projectName : "Nocteva";
}

std::vector<std::string> StatusTexts(const TStatusFigures& f, std::string_view decimalSeparator)
{
    const std::string seconds = TranslateText("unitShortSeconds");
    // The total in whole seconds comes first, then the breakdown without milliseconds. For 90500
    // ms this gives "90 [s] -> 1 [min] 30 [s]" with translated units. The trailing space in the
    // hour and minute suffixes separates the parts. Below one second the breakdown is "0".
    const std::string duration =
        std::to_string(f.OverallDuration / 1000) + " [" + seconds + "] -> " +
        FormatDuration(f.OverallDuration, " [" + TranslateText("unitShortHours") + "] ",
                       " [" + TranslateText("unitShortMinutes") + "] ", " [" + seconds + "]", std::nullopt);
    return {
        TranslateText("capNumOfSequences") + " : " + std::to_string(f.SequenceCount),
        TranslateText("capOverallDuration") + " : " + duration,
        TranslateText("capOverallMediaSize") + " : " + FormatByteSize(f.MediaSize, decimalSeparator),
        TranslateText("capZoomFactor") + " : " + FormatZoomFactor(f.ZoomFactor, decimalSeparator),
    };
}

std::string SetupFileSuggestion(const std::string& projectName)
{
    // The name gets no extension here.
    return "Setup_" + projectName;
}

} // namespace nocteva
