#pragma once
// The property frames of the transition kinds: ordinary controls over the
// object-properties frame, shown by the transition chooser for the
// transition it edits. Every frame has the duration and the two audio
// channels at the top; the kinds add their own settings below, and three
// example pictures that the transition code itself renders from the settings
// as they stand in the controls.
//
// The chooser creates the frame for a transition with
// CreateTransitionPropertiesFrame, shows the transition in it (SetObject) and
// writes the controls back into it on OK (StoreObject).

#include "apps/editor/choosers/TransitionChooser.h"
#include "apps/shared/ObjectPropertiesFrame.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QSpinBox;
class QToolButton;

namespace nocteva {

class TReflectiveClass;
class TScreenSaverSequence;
class TTransitionSequence;

// ---- the example pictures, apart from any frame

// Each example is a picture of 75 x 100 pixels; a frame shows three of them,
// taken at 200, 450 and 700 ms of a transition of one second.
inline constexpr int TransitionExampleWidth = 75;
inline constexpr int TransitionExampleHeight = 100;
inline constexpr int TransitionExampleCount = 3;
inline constexpr std::int32_t TransitionExampleDuration = 1000;
std::int32_t TransitionExampleElapsed(int index);

// The picture an example starts from (old) or arrives at (new), at the size
// the engine plays them (rasters have even sizes: one column wider than the
// example, which is cut off).
QImage TransitionExamplePicture(bool newPicture);

// The frame the show engine draws ELAPSED ms into a transition of
// TransitionExampleDuration ms with the settings of TRANSITION (its own
// duration and audio are not used), played between the two example pictures.
QImage RenderTransitionExample(const TTransitionSequence& transition, std::int32_t elapsed);

// ---- the frames

// Duration and the two audio channels of every transition.
class TfraTransitionSequenceProperties : public TfraObjectProperties {
public:
    explicit TfraTransitionSequenceProperties(QWidget* parent = nullptr);

    // Runs the music and sound dialog for the channel (1 music, 0 sound) of
    // the sequence; true when it was confirmed. Replaceable (tests).
    std::function<bool(TScreenSaverSequence&, int)> EditAudio;
    void cmdAudiochannel1Click();
    void cmdAudiochannel2Click();

    // Renders the example pictures again from the controls (from the kind's
    // defaults while no transition is shown).
    void UpdateExamples();

    QWidget* pnlTop;
    QLabel* Label1;
    QSpinBox* txtDuration;
    QLabel* lblMusic;
    QLabel* pnlAudioChannel1Desc;
    QToolButton* cmdAudiochannel1;
    QLabel* lblSound;
    QLabel* pnlAudioChannel2Desc;
    QToolButton* cmdAudiochannel2;
    QGroupBox* grpExample;
    QLabel* imgExample[TransitionExampleCount];

protected:
    // CLASSNAME: the derived frame, whose table adds to this frame's.
    TfraTransitionSequenceProperties(QWidget* parent, std::string_view className);

    void DisplayProperty(TReflectivePersistent& object, int index) override;
    void AfterDisplay() override;
    void StoreProperty(TReflectivePersistent& object, int index) override;

    // The grid below the top panel that a kind fills with its settings.
    QGridLayout* KindLayout() const { return FKindLayout; }
    // A new transition of the frame's kind with its defaults; none for the
    // base frame, which shows no examples.
    virtual std::unique_ptr<TTransitionSequence> NewTransition() const { return nullptr; }
    // Connects the control's changes to UpdateExamples.
    void WatchControl(QSpinBox* spin);
    void WatchControl(QComboBox* combo);

private:
    void RefreshAudioPanels();
    void RunAudioDialog(int channel);

    QGridLayout* FKindLayout = nullptr;
};

class TfraAlphaBlendSequenceProperties : public TfraTransitionSequenceProperties {
public:
    explicit TfraAlphaBlendSequenceProperties(QWidget* parent = nullptr);

protected:
    std::unique_ptr<TTransitionSequence> NewTransition() const override;
};

class TfraShutterBlendSequenceProperties : public TfraTransitionSequenceProperties {
public:
    explicit TfraShutterBlendSequenceProperties(QWidget* parent = nullptr);

    QLabel* Label2;
    QComboBox* cboShutterDirection;
    QLabel* Label3;
    QSpinBox* txtShutterCount;

protected:
    void DisplayProperty(TReflectivePersistent& object, int index) override;
    void StoreProperty(TReflectivePersistent& object, int index) override;
    std::unique_ptr<TTransitionSequence> NewTransition() const override;
};

class TfraTileBlendSequenceProperties : public TfraTransitionSequenceProperties {
public:
    explicit TfraTileBlendSequenceProperties(QWidget* parent = nullptr);

    // Shows the main and line direction for the line-by-line method, the
    // start corner in their place otherwise; unless SENDER is the line
    // direction, method or corner list, refills the line directions for the
    // selected main direction, keeping the selected line. Runs after a
    // transition is shown (SENDER none) and when a list is chosen from.
    void AdjustControls(QComboBox* sender);

    QLabel* Label2;
    QComboBox* cboTilingMode;
    QLabel* Label3;
    QSpinBox* txtTileCountX;
    QLabel* Label4;
    QSpinBox* txtTileCountY;
    QLabel* lblMainDirection;
    QComboBox* cboMainDirection;
    QLabel* lblTilingDirection;
    QComboBox* cboTilingDirection;
    QLabel* lblSpiralStart;
    QComboBox* cboSpiralStart;

protected:
    void DisplayProperty(TReflectivePersistent& object, int index) override;
    void AfterDisplay() override;
    void StoreProperty(TReflectivePersistent& object, int index) override;
    std::unique_ptr<TTransitionSequence> NewTransition() const override;

private:
    void RefillLineDirections();
};

class TfraScrollingSequenceProperties : public TfraTransitionSequenceProperties {
public:
    explicit TfraScrollingSequenceProperties(QWidget* parent = nullptr);

    QLabel* lblMainDirection;
    QComboBox* cboDirection;

protected:
    void DisplayProperty(TReflectivePersistent& object, int index) override;
    void StoreProperty(TReflectivePersistent& object, int index) override;
    std::unique_ptr<TTransitionSequence> NewTransition() const override;
};

// The property frame of a transition class (a new widget owned by PARENT, or
// by the caller without one), nothing shown in it yet; the base frame for a
// class that is no transition kind of its own.
TfraTransitionSequenceProperties* CreateTransitionPropertiesFrame(const TReflectiveClass& transitionClass,
                                                                  QWidget* parent = nullptr);
// The makers of every kind's frame by class name, as the transition chooser
// hosts them.
TTransitionFrameFactories TransitionPropertyFrames();

// The frame of the transition's kind, showing the transition (SetObject).
TfraTransitionSequenceProperties* CreateTransitionPropertiesFrame(TTransitionSequence& transition,
                                                                  QWidget* parent = nullptr);

} // namespace nocteva
