#pragma once
// The property frames of the sequence kinds: which rows the grid shows for
// each kind, how their texts go back into the sequence and which ranges the
// sequence's values are held in. Each frame adds its rows after those of the
// frame it derives from.
//
// Positions of the logo and the flying text are stored in the coordinates of
// the canvas their path lives on, where the screen does not start at (0, 0);
// the grid shows and takes screen coordinates.

#include "apps/editor/frames/PropertyGrid.h"
#include "core/graphics/DIBRaster.h"
#include "core/playback/ScreenSaverSequences.h"

#include <cstdint>

namespace nocteva {

class TTransitionSequence;

// ---- ranges, apart from any widget

struct TIntRange {
    std::int32_t Low = 0;
    std::int32_t High = 0;
    bool operator==(const TIntRange&) const = default;
    std::int32_t Clamp(std::int64_t value) const;
};

// Where a picture of SIZE may lie on a screen of SCREEN along one axis: fully
// on it, or, when larger, covering it.
TIntRange PictureOffsetRange(std::int32_t size, std::int32_t screen);

// The scroll text's Position for a band of BANDWIDTH x BANDHEIGHT pixels: the
// band may reach two thirds of its size beyond either screen edge.
TIntRange ScrollPositionRange(std::int32_t bandWidth, std::int32_t bandHeight, TScrollTextStyle style,
                              std::int32_t screenWidth, std::int32_t screenHeight);

// A flying text's canvas coordinate along one axis for a text box of TEXT
// pixels on a screen of SCREEN: a text larger than the screen may start
// before the screen's edge so that it can scroll through.
TIntRange FlyingTextCoordinateRange(std::int32_t text, std::int32_t screen);

// The screen size of the project a sequence belongs to (640 x 480 without).
TPoint SequenceScreenSize(const TScreenSaverSequence& sequence);

// ---- the frames

// Slide and empty page: the transition that leads into the page.
class TfraBlendableSequencePropertyEditor : public TfraSequencePropertyEditor {
public:
    using TfraSequencePropertyEditor::TfraSequencePropertyEditor;

protected:
    void BuildProperties() override;

private:
    void EditTransition(TProperty& sender, bool& changed);
};

// The transition row's text: the transition's own line, or "< no transition >".
std::string TransitionText(const TTransitionSequence* transition);

class TfraSlideSequencePropertyEditor : public TfraBlendableSequencePropertyEditor {
public:
    using TfraBlendableSequencePropertyEditor::TfraBlendableSequencePropertyEditor;

protected:
    void BuildProperties() override;
    void ApplyProperties() override;
    void ValidateSequence() override;
};

class TfraEmptyPageSequencePropertyEditor : public TfraBlendableSequencePropertyEditor {
public:
    using TfraBlendableSequencePropertyEditor::TfraBlendableSequencePropertyEditor;

protected:
    void BuildProperties() override;
};

class TfraLogoSequencePropertyEditor : public TfraSequencePropertyEditor {
public:
    using TfraSequencePropertyEditor::TfraSequencePropertyEditor;

protected:
    void BuildProperties() override;
    void ApplyProperties() override;
    void ValidateSequence() override;

private:
    // The logo picture's size: the screen starts there on the canvas.
    TPoint PictureSize() const;
};

// The text, its font, colour and transparency of both text kinds.
class TfraTextBaseSequencePropertyEditor : public TfraSequencePropertyEditor {
public:
    using TfraSequencePropertyEditor::TfraSequencePropertyEditor;

protected:
    void BuildProperties() override;
    void ApplyProperties() override;
    void ValidateSequence() override;
};

class TfraScrollTextSequencePropertyEditor : public TfraTextBaseSequencePropertyEditor {
public:
    using TfraTextBaseSequencePropertyEditor::TfraTextBaseSequencePropertyEditor;

protected:
    void BuildProperties() override;
    void ApplyProperties() override;
    void ValidateSequence() override;
};

class TfraFlyingTextSequencePropertyEditor : public TfraTextBaseSequencePropertyEditor {
public:
    using TfraTextBaseSequencePropertyEditor::TfraTextBaseSequencePropertyEditor;

protected:
    void BuildProperties() override;
    void ApplyProperties() override;
    void ValidateSequence() override;

private:
    // The text's box at its largest and the screen's top-left in the flight
    // area, as the playing text computes them.
    struct TLayout {
        TPoint TextSize;
        TPoint ScreenOffset;
    };
    TLayout Layout() const;
};

class TfraMovieSequencePropertyEditor : public TfraSequencePropertyEditor {
public:
    using TfraSequencePropertyEditor::TfraSequencePropertyEditor;

protected:
    void BuildProperties() override;
    void ApplyProperties() override;
    void AfterBuildProperties() override;
    void ValidateSequence() override;
};

class TfraPSSSWaveSequencePropertyEditor : public TfraSequencePropertyEditor {
public:
    using TfraSequencePropertyEditor::TfraSequencePropertyEditor;

protected:
    void BuildProperties() override;
    void ApplyProperties() override;
};

} // namespace nocteva
