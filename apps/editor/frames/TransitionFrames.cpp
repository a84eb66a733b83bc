/*
 * Builds the editor's property frames for transitions and the small example pictures that preview
 * each kind. The base frame holds the duration and two audio rows, an empty grid that each kind's
 * frame fills with its own lists and spin boxes, and a hidden row of example images.
 * DisplayProperty and StoreProperty map named properties of the reflected object onto those
 * controls, and each kind handles its own names before passing the rest to the base. Whenever a
 * watched control changes, the frame builds a fresh transition of its kind, stores the controls
 * into it and renders it at several moments. The rendering plays a pause and then an empty page
 * through a show player under a manual clock. A factory picks the frame for a transition class by
 * comparing class names.
 */
#include "apps/editor/frames/TransitionFrames.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "apps/editor/dialogs/EditMusicSoundForm.h"
#include "apps/shared/ControlRoutines.h"
#include "core/graphics/DIBRaster.h"
#include "core/platform/Clock.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/playback/ShowPlayer.h"
#include "core/playback/TransitionSequences.h"
#include "core/translation/FormTables.h"
#include "core/translation/GUITranslator.h"
#include "core/translation/MessageRoutines.h"

namespace nocteva {

// ---------------------------------------------------------------------------
// The example pictures

std::int32_t TransitionExampleElapsed(int index)
{
    // Away from simple fractions, where a tiling would look like a wipe.
    static constexpr std::int32_t times[TransitionExampleCount] = {200, 450, 700};
    // An index outside the table is clamped to its ends, so index -1 gives 200 and index 5 gives
    // 700.
    return times[std::clamp(index, 0, TransitionExampleCount - 1)];
}

namespace {

// Rasters round odd sizes up to even.
constexpr int PlayedExampleWidth = TransitionExampleWidth + TransitionExampleWidth % 2;

// Paints one of the two example scenes with fixed colours and shapes, sized from the image so that
// any example size works. Antialiasing is off, so the result is the same on every run.
void DrawExamplePicture(QImage& image, bool newPicture)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    const int w = image.width(), h = image.height();
    if (!newPicture) {
        // A day: sky, sun and a meadow.
        p.fillRect(0, 0, w, h, QColor(96, 160, 224));
        p.setBrush(QColor(255, 214, 40));
        p.drawEllipse(QPoint(w / 3, h / 4), 12, 12);
        // The meadow starts at seven tenths of the height and fills the rest. For h = 90 it runs
        // from y = 63 and is 27 pixels high.
        p.fillRect(0, h * 7 / 10, w, h - h * 7 / 10, QColor(60, 150, 60));
    } else {
        // A night: dark sky, moon and dark hills.
        p.fillRect(0, 0, w, h, QColor(24, 28, 72));
        p.setBrush(QColor(236, 236, 210));
        p.drawEllipse(QPoint(w * 2 / 3, h / 5), 9, 9);
        p.fillRect(0, h * 4 / 5, w, h - h * 4 / 5, QColor(70, 60, 90));
    }
}

// Copies the example picture into a raster, stopping at whichever of the two is smaller in each
// axis.
void DrawOnRaster(TDIBRaster& raster, bool newPicture)
{
    const QImage picture = TransitionExamplePicture(newPicture);
    for (int y = 0; y < raster.Height() && y < picture.height(); ++y)
        for (int x = 0; x < raster.Width() && x < picture.width(); ++x)
            raster.Pixel(x, y) = picture.pixel(x, y) & 0xFFFFFF;
}

} // namespace

// The picture is PlayedExampleWidth wide, the shown width rounded up to even. It therefore matches
// the raster the player is sized with, and for an odd width of 121 both are 122.
QImage TransitionExamplePicture(bool newPicture)
{
    QImage image(PlayedExampleWidth, TransitionExampleHeight, QImage::Format_RGB32);
    DrawExamplePicture(image, newPicture);
    return image;
}

// Renders TRANSITION as it looks ELAPSED after its start. It plays a pause on which the old
// picture is drawn, then an empty page led in by a clone of the transition, and the new picture is
// drawn on the transition's raster. The caller's transition is never touched.
QImage RenderTransitionExample(const TTransitionSequence& transition, std::int32_t elapsed)
{
    // The engine reads the process clock; a manual one plays the course at
    // exactly the times asked for.
    TManualClockScope clock(0);
    constexpr std::uint32_t Start = 100; // the pause before the transition

    // A clone with the example duration and no music or sound, so the preview plays silently and
    // always runs its course over the same span.
    std::unique_ptr<TTransitionSequence> example = transition.CloneAs<TTransitionSequence>();
    example->SetDuration(TransitionExampleDuration);
    example->SoundMediaID = 0;
    example->MusicMediaID = 0;
    // The pause's screen becomes the frame the transition starts from.
    TPauseSequence before;
    before.SetDuration(Start);
    TEmptyPageSequence page;
    page.SetTransition(example.get());

    TShowPlayer player;
    // Only the first sequence sets the raster size, so the page plays on the same even-width
    // screen.
    player.AddSequenceSized(PlayedExampleWidth, TransitionExampleHeight, before);
    player.AddSequence(page);
    player.Timeline().Start();
    // At clock 0 the pause is current.
    player.Timeline().Frame();
    // The pause keeps what is on screen: the old picture, which the
    // transition takes as the frame it starts from.
    DrawOnRaster(player.Raster(), false);
    // At Start the pause has ended and the page, together with its transition, becomes current on
    // the next frame.
    clock.Clock().Set(Start);
    player.Timeline().Frame();
    // The page started with the transition; the new picture stands in for
    // its plain colour.
    auto* current = dynamic_cast<TTransitionSequence*>(player.Current());
    // When the current sequence is not a transition or has no raster, the page's own colour stands
    // in for the new picture.
    if (current && current->ToRaster())
        DrawOnRaster(*current->ToRaster(), true);
    // A negative elapsed counts as 0. For example 1 (450) the clock is set to 550, that is 450
    // after the transition began.
    clock.Clock().Set(Start + static_cast<std::uint32_t>(std::max(elapsed, 0)));
    player.Timeline().Frame();

    // Cuts off the padding column that rounding to even may add, so the result has exactly the
    // shown size.
    const QImage frame = player.Raster().Image().copy(0, 0, TransitionExampleWidth, TransitionExampleHeight);
    player.StopAll();
    return frame.convertToFormat(QImage::Format_RGB32);
}

// ---------------------------------------------------------------------------
// TfraTransitionSequenceProperties

namespace {

// A label whose buddy takes the focus when the label's shortcut is used.
QLabel* MakeLabel(QWidget* parent, const char* name, QWidget* buddy)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    return label;
}

// A spin box limited to LOW..HIGH; Qt keeps any value set into that range.
QSpinBox* MakeSpin(QWidget* parent, const char* name, int low, int high)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(low, high);
    return spin;
}

// A drop-down list (no free text) filled with the texts of KEYS, nothing
// selected.
QComboBox* MakeList(QWidget* parent, const char* name, std::initializer_list<std::string_view> keys)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(false);
    // An empty key list leaves the combo empty, for lists that are filled later.
    if (keys.size() > 0)
        FillComboBox(*combo, TranslateTexts(keys), -1);
    return combo;
}

QComboBox* MakeDirectionList(QWidget* parent, const char* name)
{
    // The order is the index order ShowIndex and StoreIndex use. Indices 0 and 1 are the sideways
    // directions, which RefillLineDirections relies on.
    return MakeList(parent, name, {"dicToTheRight", "dicToTheLeft", "dicDownwards", "dicUpwards"});
}

// An enumeration's ordinal (the published value is its name).
std::int32_t EnumValue(TReflectivePersistent& object, int index)
{
    // Reads the property through reflection as a 64-bit integer and narrows it to 32 bits.
    return static_cast<std::int32_t>(object.PropertyInfo(index).Get(object).AsInt64());
}

// The list shows an enumeration as its index; a value out of the list's
// range selects nothing.
void ShowIndex(QComboBox& combo, std::int32_t value)
{
    // For example, a value of 4 on the four-entry direction list selects nothing (-1).
    combo.setCurrentIndex(value >= 0 && value < combo.count() ? value : -1);
}

// Nothing selected keeps the stored value.
void StoreIndex(const QComboBox& combo, TReflectivePersistent& object, int index)
{
    if (combo.currentIndex() >= 0)
        object.PropertyInfo(index).Set(object, TVariant(static_cast<std::int64_t>(combo.currentIndex())));
}

// Properties the generic path neither shows nor stores. The audio ones are edited through the
// dialog instead.
bool IsAudioOrLink(const std::string& name)
{
    for (const char* skipped : {"MusicMediaID", "MusicPlayMode", "SoundMediaID", "SoundPlayMode", "WebLinkTitle",
                                "WebLinkAddress"})
        if (name == skipped)
            return true;
    return false;
}

} // namespace

// Uses its own class name, so the constructor merges no extra translation table.
TfraTransitionSequenceProperties::TfraTransitionSequenceProperties(QWidget* parent)
    : TfraTransitionSequenceProperties(parent, "TfraTransitionSequenceProperties")
{
}

// The base table is always loaded under the base name. A derived frame's CLASSNAME table is then
// merged on top, so its own controls get their texts from it.
TfraTransitionSequenceProperties::TfraTransitionSequenceProperties(QWidget* parent, std::string_view className)
    : TfraObjectProperties(parent, "TfraTransitionSequenceProperties")
{
    setObjectName(QStringLiteral("fraTransitionSequenceProperties"));
    if (className != "TfraTransitionSequenceProperties")
        MergeFormTranslationTable(*gtFrameTranslator, className);
    // The default audio editor is a modal dialog. RunAudioDialog does nothing while EditAudio is
    // empty.
    EditAudio = [this](TScreenSaverSequence& sequence, int channel) {
        TfrmEditMusicSound dialog(this);
        return dialog.Execute(sequence, channel);
    };

    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    // The value is the one DurationTenths gives and SetDurationTenths takes.
    txtDuration = MakeSpin(pnlTop, "txtDuration", 1, 864000);
    Label1 = MakeLabel(pnlTop, "Label1", txtDuration);
    // Read-only, sunken panels that show the audio descriptions, whose text can be selected with
    // the mouse.
    const auto makePanel = [&](const char* name) {
        auto* panel = new QLabel(pnlTop);
        panel->setObjectName(QLatin1String(name));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        panel->setMinimumWidth(120);
        return panel;
    };
    const auto makeButton = [&](const char* name) {
        auto* button = new QToolButton(pnlTop);
        button->setObjectName(QLatin1String(name));
        button->setText(QStringLiteral("…"));
        button->setAutoRaise(true);
        return button;
    };
    pnlAudioChannel1Desc = makePanel("pnlAudioChannel1Desc");
    cmdAudiochannel1 = makeButton("cmdAudiochannel1");
    lblMusic = MakeLabel(pnlTop, "lblMusic", cmdAudiochannel1);
    pnlAudioChannel2Desc = makePanel("pnlAudioChannel2Desc");
    cmdAudiochannel2 = makeButton("cmdAudiochannel2");
    lblSound = MakeLabel(pnlTop, "lblSound", cmdAudiochannel2);

    // Row 0 holds the duration, row 1 the music and row 2 the sound. Column 1 takes all the extra
    // width.
    auto* top = new QGridLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(Label1, 0, 0);
    top->addWidget(txtDuration, 0, 1, Qt::AlignLeft);
    top->addWidget(lblMusic, 1, 0);
    top->addWidget(pnlAudioChannel1Desc, 1, 1);
    top->addWidget(cmdAudiochannel1, 1, 2);
    top->addWidget(lblSound, 2, 0);
    top->addWidget(pnlAudioChannel2Desc, 2, 1);
    top->addWidget(cmdAudiochannel2, 2, 2);
    top->setColumnStretch(1, 1);

    // Left empty here; each kind's constructor adds its rows through KindLayout().
    auto* kind = new QWidget(this);
    kind->setObjectName(QStringLiteral("pnlKind"));
    FKindLayout = new QGridLayout(kind);
    FKindLayout->setContentsMargins(0, 0, 0, 0);
    FKindLayout->setColumnStretch(1, 1);

    grpExample = new QGroupBox(this);
    grpExample->setObjectName(QStringLiteral("grpExample"));
    auto* examples = new QHBoxLayout(grpExample);
    for (int i = 0; i < TransitionExampleCount; ++i) {
        imgExample[i] = new QLabel(grpExample);
        imgExample[i]->setObjectName(QStringLiteral("imgExample%1").arg(i + 1));
        imgExample[i]->setFixedSize(TransitionExampleWidth, TransitionExampleHeight);
        examples->addWidget(imgExample[i]);
    }
    examples->addStretch(1);
    // Hidden until UpdateExamples has rendered at least once.
    grpExample->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlTop);
    layout->addWidget(kind);
    layout->addWidget(grpExample);
    layout->addStretch(1);

    connect(cmdAudiochannel1, &QToolButton::clicked, this, [this] { cmdAudiochannel1Click(); });
    connect(cmdAudiochannel2, &QToolButton::clicked, this, [this] { cmdAudiochannel2Click(); });
    WatchControl(txtDuration);
    // Runs after the widgets exist, so the new controls receive their translated texts.
    gtFrameTranslator->Translate();
}

void TfraTransitionSequenceProperties::WatchControl(QSpinBox* spin)
{
    // Every value change renders all examples again.
    connect(spin, &QSpinBox::valueChanged, this, [this] { UpdateExamples(); });
}

void TfraTransitionSequenceProperties::WatchControl(QComboBox* combo)
{
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { UpdateExamples(); });
}

// Renders from the controls' values, not from the edited object, so previewing never changes that
// object. A frame whose NewTransition yields nothing shows no examples.
void TfraTransitionSequenceProperties::UpdateExamples()
{
    std::unique_ptr<TTransitionSequence> example = NewTransition();
    if (!example)
        return;
    // The controls show a transition only once one was displayed.
    if (Object() != nullptr)
        StoreObject(*example);
    for (int i = 0; i < TransitionExampleCount; ++i)
        imgExample[i]->setPixmap(QPixmap::fromImage(RenderTransitionExample(*example, TransitionExampleElapsed(i))));
    // Made visible only here, after a successful render.
    grpExample->setVisible(true);
}

// The name, audio and link properties have no control of their own. A change of either media ID
// still refreshes both description panels.
void TfraTransitionSequenceProperties::DisplayProperty(TReflectivePersistent& object, int index)
{
    const std::string& name = object.PropertyInfo(index).Name;
    if (name == "Name" || IsAudioOrLink(name)) {
        if (name == "MusicMediaID" || name == "SoundMediaID")
            RefreshAudioPanels();
        return;
    }
    if (name == "Duration") {
        if (auto* sequence = dynamic_cast<TSequence*>(&object))
            txtDuration->setValue(sequence->DurationTenths());
        return;
    }
    TfraObjectProperties::DisplayProperty(object, index);
}

// Renders again once every property of the displayed object has reached the controls.
void TfraTransitionSequenceProperties::AfterDisplay()
{
    UpdateExamples();
}

// Mirrors DisplayProperty: skipped names are left alone, the duration comes from the spin box and
// everything else goes to the base.
void TfraTransitionSequenceProperties::StoreProperty(TReflectivePersistent& object, int index)
{
    const std::string& name = object.PropertyInfo(index).Name;
    // The audio dialogs store straight into the transition.
    if (name == "Name" || IsAudioOrLink(name))
        return;
    if (name == "Duration") {
        if (auto* sequence = dynamic_cast<TSequence*>(&object))
            sequence->SetDurationTenths(txtDuration->value());
        return;
    }
    TfraObjectProperties::StoreProperty(object, index);
}

// Both panels are cleared when there is no object or it is not a screen saver sequence.
void TfraTransitionSequenceProperties::RefreshAudioPanels()
{
    auto* sequence = dynamic_cast<TScreenSaverSequence*>(Object());
    pnlAudioChannel1Desc->setText(sequence ? QString::fromStdString(sequence->MusicDescription()) : QString());
    pnlAudioChannel2Desc->setText(sequence ? QString::fromStdString(sequence->SoundDescription()) : QString());
}

// The dialog's result is ignored. The panels are refreshed after it either way, since the dialog
// edits the sequence directly.
void TfraTransitionSequenceProperties::RunAudioDialog(int channel)
{
    auto* sequence = dynamic_cast<TScreenSaverSequence*>(Object());
    if (sequence == nullptr || !EditAudio)
        return;
    EditAudio(*sequence, channel);
    RefreshAudioPanels();
}

void TfraTransitionSequenceProperties::cmdAudiochannel1Click()
{
    RunAudioDialog(TfrmEditMusicSound::MusicChannel);
}

void TfraTransitionSequenceProperties::cmdAudiochannel2Click()
{
    RunAudioDialog(TfrmEditMusicSound::SoundChannel);
}

// ---------------------------------------------------------------------------
// The kinds

TfraAlphaBlendSequenceProperties::TfraAlphaBlendSequenceProperties(QWidget* parent)
    : TfraTransitionSequenceProperties(parent, "TfraAlphaBlendSequenceProperties")
{
    setObjectName(QStringLiteral("fraAlphaBlendSequenceProperties"));
    // Called here rather than in the base constructor, where the virtual NewTransition would still
    // dispatch to the base class.
    UpdateExamples();
}

std::unique_ptr<TTransitionSequence> TfraAlphaBlendSequenceProperties::NewTransition() const
{
    return std::make_unique<TAlphaBlendSequence>();
}

TfraShutterBlendSequenceProperties::TfraShutterBlendSequenceProperties(QWidget* parent)
    : TfraTransitionSequenceProperties(parent, "TfraShutterBlendSequenceProperties")
{
    setObjectName(QStringLiteral("fraShutterBlendSequenceProperties"));
    // The kind panel created by the base. Controls parented to it sit inside the kind grid.
    QWidget* panel = KindLayout()->parentWidget();
    cboShutterDirection = MakeDirectionList(panel, "cboShutterDirection");
    Label2 = MakeLabel(panel, "Label2", cboShutterDirection);
    txtShutterCount = MakeSpin(panel, "txtShutterCount", 2, 100);
    Label3 = MakeLabel(panel, "Label3", txtShutterCount);
    KindLayout()->addWidget(Label2, 0, 0);
    KindLayout()->addWidget(cboShutterDirection, 0, 1);
    KindLayout()->addWidget(Label3, 1, 0);
    KindLayout()->addWidget(txtShutterCount, 1, 1, Qt::AlignLeft);
    WatchControl(cboShutterDirection);
    WatchControl(txtShutterCount);
    // Translates again so the controls added here get texts from the merged table.
    gtFrameTranslator->Translate();
    UpdateExamples();
}

void TfraShutterBlendSequenceProperties::DisplayProperty(TReflectivePersistent& object, int index)
{
    // The direction enumeration maps one to one onto the list's indices.
    if (object.PropertyInfo(index).Name == "ShutterDirection")
        ShowIndex(*cboShutterDirection, EnumValue(object, index));
    else
        TfraTransitionSequenceProperties::DisplayProperty(object, index);
}

void TfraShutterBlendSequenceProperties::StoreProperty(TReflectivePersistent& object, int index)
{
    if (object.PropertyInfo(index).Name == "ShutterDirection")
        StoreIndex(*cboShutterDirection, object, index);
    else
        TfraTransitionSequenceProperties::StoreProperty(object, index);
}

std::unique_ptr<TTransitionSequence> TfraShutterBlendSequenceProperties::NewTransition() const
{
    return std::make_unique<TShutterBlendSequence>();
}

TfraTileBlendSequenceProperties::TfraTileBlendSequenceProperties(QWidget* parent)
    : TfraTransitionSequenceProperties(parent, "TfraTileBlendSequenceProperties")
{
    setObjectName(QStringLiteral("fraTileBlendSequenceProperties"));
    QWidget* panel = KindLayout()->parentWidget();
    // Index 0 is line by line and 1 is the spiral, as AdjustControls tests.
    cboTilingMode = MakeList(panel, "cboTilingMode", {"dicLineByLine", "dicSpiralInward"});
    Label2 = MakeLabel(panel, "Label2", cboTilingMode);
    txtTileCountX = MakeSpin(panel, "txtTileCountX", 2, 100);
    Label3 = MakeLabel(panel, "Label3", txtTileCountX);
    txtTileCountY = MakeSpin(panel, "txtTileCountY", 2, 100);
    Label4 = MakeLabel(panel, "Label4", txtTileCountY);
    cboMainDirection = MakeDirectionList(panel, "cboMainDirection");
    lblMainDirection = MakeLabel(panel, "lblMainDirection", cboMainDirection);
    // Filled for the main direction once one is selected.
    cboTilingDirection = MakeList(panel, "cboTilingDirection", {});
    lblTilingDirection = MakeLabel(panel, "lblTilingDirection", cboTilingDirection);
    cboSpiralStart = MakeList(panel, "cboSpiralStart", {"dicTopLeft", "dicTopRight", "dicBottomLeft", "dicBottomRight"});
    lblSpiralStart = MakeLabel(panel, "lblSpiralStart", cboSpiralStart);

    QGridLayout* grid = KindLayout();
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(cboTilingMode, 0, 1);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(txtTileCountX, 1, 1, Qt::AlignLeft);
    grid->addWidget(Label4, 2, 0);
    grid->addWidget(txtTileCountY, 2, 1, Qt::AlignLeft);
    // The start corner takes the main direction's place when shown.
    grid->addWidget(lblMainDirection, 3, 0);
    grid->addWidget(cboMainDirection, 3, 1);
    grid->addWidget(lblSpiralStart, 3, 0);
    grid->addWidget(cboSpiralStart, 3, 1);
    grid->addWidget(lblTilingDirection, 4, 0);
    grid->addWidget(cboTilingDirection, 4, 1);

    // activated fires only on the user's choice and adjusts the visibility. WatchControl follows
    // every index change, including programmatic ones, and refreshes the examples.
    for (QComboBox* list : {cboTilingMode, cboMainDirection, cboTilingDirection, cboSpiralStart}) {
        connect(list, &QComboBox::activated, this, [this, list] { AdjustControls(list); });
        WatchControl(list);
    }
    WatchControl(txtTileCountX);
    WatchControl(txtTileCountY);
    gtFrameTranslator->Translate();
    // With nothing selected, the mode counts as not line by line, so the spiral start is shown
    // first.
    AdjustControls(nullptr);
    UpdateExamples();
}

// Keeps the selected line direction's index across the refill and falls back to 0 when none is
// selected. For a main direction of 3 (upwards), the list becomes right, left and ping-pong, and a
// previous index of 1 stays at 1.
void TfraTileBlendSequenceProperties::RefillLineDirections()
{
    const int main = cboMainDirection->currentIndex();
    // Without a main direction the list keeps its current entries.
    if (main < 0)
        return;
    const int line = std::max(cboTilingDirection->currentIndex(), 0);
    // A line is a column while the tiles go sideways, a row otherwise.
    const std::vector<std::string> texts = main < 2 ? TranslateTexts({"dicDownwards", "dicUpwards", "dicPingPong"})
                                                    : TranslateTexts({"dicToTheRight", "dicToTheLeft", "dicPingPong"});
    FillComboBox(*cboTilingDirection, texts, line);
}

// Shows the main and line direction rows only in line-by-line mode, and the spiral start
// otherwise. The line list is rebuilt only for a main direction change or a null sender
// (construction and display), so choosing a line, mode or start corner leaves the line list as it
// is.
void TfraTileBlendSequenceProperties::AdjustControls(QComboBox* sender)
{
    const bool lineByLine = cboTilingMode->currentIndex() == 0;
    for (QWidget* w : std::initializer_list<QWidget*>{lblMainDirection, cboMainDirection, lblTilingDirection,
                                                      cboTilingDirection})
        w->setVisible(lineByLine);
    lblSpiralStart->setVisible(!lineByLine);
    cboSpiralStart->setVisible(!lineByLine);
    if (sender == cboTilingDirection || sender == cboTilingMode || sender == cboSpiralStart)
        return;
    RefillLineDirections();
}

void TfraTileBlendSequenceProperties::DisplayProperty(TReflectivePersistent& object, int index)
{
    const std::string& name = object.PropertyInfo(index).Name;
    if (name == "TilingMode") {
        ShowIndex(*cboTilingMode, EnumValue(object, index));
    } else if (name == "MainDirection") {
        ShowIndex(*cboMainDirection, EnumValue(object, index));
    } else if (name == "TilingDirection") {
        // The list holds the lines of the main direction shown.
        auto* tile = dynamic_cast<TTileBlendSequence*>(&object);
        if (tile)
            ShowIndex(*cboMainDirection, static_cast<std::int32_t>(tile->MainDirection));
        RefillLineDirections();
        ShowIndex(*cboTilingDirection, EnumValue(object, index));
    } else if (name == "SpiralStart") {
        ShowIndex(*cboSpiralStart, EnumValue(object, index));
    } else {
        TfraTransitionSequenceProperties::DisplayProperty(object, index);
    }
}

void TfraTileBlendSequenceProperties::AfterDisplay()
{
    // Sets the visibility for the displayed mode before the base renders the examples.
    AdjustControls(nullptr);
    TfraTransitionSequenceProperties::AfterDisplay();
}

// Each list with nothing selected leaves its property unchanged, through StoreIndex.
void TfraTileBlendSequenceProperties::StoreProperty(TReflectivePersistent& object, int index)
{
    const std::string& name = object.PropertyInfo(index).Name;
    if (name == "TilingMode")
        StoreIndex(*cboTilingMode, object, index);
    else if (name == "MainDirection")
        StoreIndex(*cboMainDirection, object, index);
    else if (name == "TilingDirection")
        StoreIndex(*cboTilingDirection, object, index);
    else if (name == "SpiralStart")
        StoreIndex(*cboSpiralStart, object, index);
    else
        TfraTransitionSequenceProperties::StoreProperty(object, index);
}

std::unique_ptr<TTransitionSequence> TfraTileBlendSequenceProperties::NewTransition() const
{
    return std::make_unique<TTileBlendSequence>();
}

TfraScrollingSequenceProperties::TfraScrollingSequenceProperties(QWidget* parent)
    : TfraTransitionSequenceProperties(parent, "TfraScrollingSequenceProperties")
{
    setObjectName(QStringLiteral("fraScrollingSequenceProperties"));
    QWidget* panel = KindLayout()->parentWidget();
    cboDirection = MakeDirectionList(panel, "cboDirection");
    lblMainDirection = MakeLabel(panel, "lblMainDirection", cboDirection);
    KindLayout()->addWidget(lblMainDirection, 0, 0);
    KindLayout()->addWidget(cboDirection, 0, 1);
    WatchControl(cboDirection);
    gtFrameTranslator->Translate();
    UpdateExamples();
}

// The scroll direction uses the same four-entry list as the shutter.
void TfraScrollingSequenceProperties::DisplayProperty(TReflectivePersistent& object, int index)
{
    if (object.PropertyInfo(index).Name == "Direction")
        ShowIndex(*cboDirection, EnumValue(object, index));
    else
        TfraTransitionSequenceProperties::DisplayProperty(object, index);
}

void TfraScrollingSequenceProperties::StoreProperty(TReflectivePersistent& object, int index)
{
    if (object.PropertyInfo(index).Name == "Direction")
        StoreIndex(*cboDirection, object, index);
    else
        TfraTransitionSequenceProperties::StoreProperty(object, index);
}

std::unique_ptr<TTransitionSequence> TfraScrollingSequenceProperties::NewTransition() const
{
    return std::make_unique<TScrollTransitionSequence>();
}

// ---------------------------------------------------------------------------
// The factory

TfraTransitionSequenceProperties* CreateTransitionPropertiesFrame(const TReflectiveClass& transitionClass,
                                                                  QWidget* parent)
{
    // Matches the class by name. An unknown transition class gets the plain frame, which has only
    // the duration and audio rows and a kind grid left empty.
    const std::string& name = transitionClass.ClassName();
    if (name == TAlphaBlendSequence::StaticClass().ClassName())
        return new TfraAlphaBlendSequenceProperties(parent);
    if (name == TShutterBlendSequence::StaticClass().ClassName())
        return new TfraShutterBlendSequenceProperties(parent);
    if (name == TTileBlendSequence::StaticClass().ClassName())
        return new TfraTileBlendSequenceProperties(parent);
    if (name == TScrollTransitionSequence::StaticClass().ClassName())
        return new TfraScrollingSequenceProperties(parent);
    return new TfraTransitionSequenceProperties(parent);
}

TfraTransitionSequenceProperties* CreateTransitionPropertiesFrame(TTransitionSequence& transition, QWidget* parent)
{
    // The frame is built for the transition's own class and then given the transition as its
    // object.
    TfraTransitionSequenceProperties* frame = CreateTransitionPropertiesFrame(transition.ClassType(), parent);
    frame->SetObject(&transition);
    return frame;
}

// Maps each of the four kinds' class names to a factory. The plain base frame has no entry, and
// each lambda captures a pointer to its kind's static class object.
TTransitionFrameFactories TransitionPropertyFrames()
{
    TTransitionFrameFactories frames;
    for (const TReflectiveClass* kind : {&TAlphaBlendSequence::StaticClass(), &TShutterBlendSequence::StaticClass(),
                                         &TTileBlendSequence::StaticClass(), &TScrollTransitionSequence::StaticClass()})
        frames[kind->ClassName()] = [kind](QWidget* parent) -> TfraObjectProperties* {
            return CreateTransitionPropertiesFrame(*kind, parent);
        };
    return frames;
}

} // namespace nocteva
