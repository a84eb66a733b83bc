// The transition chooser (rows, switching kinds, OK and Cancel, the grid's
// default hook) and the particle-wave chooser (the library's list, the live
// preview taking every choice, OK and Cancel) on a library of the test's own.

#include "apps/editor/choosers/TransitionChooser.h"
#include "apps/editor/choosers/WaveChooser.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/editor/frames/PropertyGrid.h"
#include "core/model/ScreenSaverFiles.h"
#include "core/model/ScreenSaverModel.h"
#include "core/particles/WaveConfig.h"
#include "core/platform/Clock.h"
#include "core/playback/AnimationControl.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/playback/TransitionSequences.h"
#include "core/translation/MessageRoutines.h"
#include "tests/editor/dialogs/DialogTestSupport.h"
#include "tests/support/ScratchFolder.h"

using namespace nocteva;
using nocteva::test::TScratchFolder;
using nocteva::test::WhenModal;

namespace {

// Runs ACT once the dialog's own loop shows it, then closes it with OK or Cancel.
template <class TDialog>
void WhenShown(TDialog& dialog, bool ok, std::function<void()> act = {})
{
    // The timer is queued before Execute starts the dialog, so it fires inside the dialog's own
    // event loop while the dialog is shown; because the dialog is the timer's context, the call is
    // dropped if the dialog goes first.
    QTimer::singleShot(0, &dialog, [&dialog, ok, act] {
        if (act)
            act();
        ok ? dialog.accept() : dialog.reject();
    });
}

std::string RowText(QTreeWidget& tree, int row)
{
    // Reads the first column of a top-level row; the row must exist.
    return tree.topLevelItem(row)->text(0).toStdString();
}

// ---- the transition chooser

TEST(TransitionChooser, ListsNoneAndTheFourKindsAndShowsTheRowOfTheTransition)
{
    TfrmTransitionSequence chooser;
    ASSERT_EQ(chooser.treeTransitions->topLevelItemCount(), 5);
    // The no-transition row is its caption wrapped in angle brackets.
    EXPECT_EQ(RowText(*chooser.treeTransitions, 0), "< " + TranslateText("capNoTransition") + " >");
    EXPECT_EQ(RowText(*chooser.treeTransitions, 1), TranslateText("capSmooth"));
    EXPECT_EQ(RowText(*chooser.treeTransitions, 2), TranslateText("capShutter"));
    EXPECT_EQ(RowText(*chooser.treeTransitions, 3), TranslateText("capTiling"));
    EXPECT_EQ(RowText(*chooser.treeTransitions, 4), TranslateText("capScrolling"));

    const TScrollTransitionSequence scroll;
    const TTileBlendSequence tile;
    // With no transition, RowOf gives the none row; each kind gives its place in the list.
    EXPECT_EQ(chooser.RowOf(nullptr), 0);
    EXPECT_EQ(chooser.RowOf(&tile), 3);
    EXPECT_EQ(chooser.RowOf(&scroll), 4);
}

TEST(TransitionChooser, NoTransitionSelectsNoneAndOkMarksTheProjectWithoutAddingOne)
{
    TScreenSaverProject project;
    std::unique_ptr<TTransitionSequence> transition;
    TfrmTransitionSequence chooser;
    int shownRow = -1;
    std::string title;
    WhenShown(chooser, true, [&] {
        shownRow = chooser.SelectedRow();
        title = chooser.lblTitle->text().toStdString();
    });
    ASSERT_TRUE(chooser.Execute(&project, transition));
    EXPECT_EQ(shownRow, 0);
    EXPECT_EQ(title, TranslateText("txtNoTransitionSelected"));
    EXPECT_EQ(transition, nullptr);
    // OK marks the project as modified even though no transition was added.
    EXPECT_TRUE(project.Modified());
}

TEST(TransitionChooser, AnotherKindKeepsDurationAndAudioAndStartsItsOptionsAtTheirDefaults)
{
    TScreenSaverProject project;
    auto shutter = std::make_unique<TShutterBlendSequence>();
    shutter->SetDuration(1500);
    shutter->MusicMediaID = 7;
    shutter->SoundMediaID = 3;
    // ShutterCount is set only to show that the shutter's own option is not carried over to the
    // new kind.
    shutter->ShutterCount = 30;
    std::unique_ptr<TTransitionSequence> transition = std::move(shutter);

    TfrmTransitionSequence chooser;
    int shownRow = -1;
    WhenShown(chooser, true, [&] {
        shownRow = chooser.SelectedRow();
        chooser.SelectRow(3);
    });
    ASSERT_TRUE(chooser.Execute(&project, transition));
    // The shutter's row is the one shown when the dialog opens.
    EXPECT_EQ(shownRow, 2);
    auto* tile = dynamic_cast<TTileBlendSequence*>(transition.get());
    ASSERT_NE(tile, nullptr);
    const TTileBlendSequence defaults;
    EXPECT_EQ(tile->Duration(), 1500);
    EXPECT_EQ(tile->MusicMediaID, 7);
    EXPECT_EQ(tile->SoundMediaID, 3);
    EXPECT_EQ(tile->TileCountX, defaults.TileCountX);
    EXPECT_EQ(tile->TileCountY, defaults.TileCountY);
    EXPECT_EQ(tile->TilingMode, defaults.TilingMode);
    // The new transition is tied to the project passed to Execute.
    EXPECT_EQ(tile->Project(), &project);
    EXPECT_EQ(chooser.lblTitle->text().toStdString(), TranslateText("capTiling"));
    EXPECT_TRUE(project.Modified());
}

TEST(TransitionChooser, ChoosingNoneRemovesTheTransitionAndTheNextKindStartsAtItsDefaults)
{
    TScreenSaverProject project;
    auto shutter = std::make_unique<TShutterBlendSequence>();
    shutter->SetDuration(1500);
    std::unique_ptr<TTransitionSequence> transition = std::move(shutter);
    TfrmTransitionSequence chooser;
    bool removed = false;
    WhenShown(chooser, true, [&] {
        chooser.SelectRow(0);
        // Selecting none drops the working transition at once, before OK.
        removed = chooser.WorkingTransition() == nullptr;
    });
    ASSERT_TRUE(chooser.Execute(&project, transition));
    EXPECT_TRUE(removed);
    EXPECT_EQ(transition, nullptr);

    TfrmTransitionSequence again;
    WhenShown(again, true, [&] { again.SelectRow(1); });
    ASSERT_TRUE(again.Execute(&project, transition));
    ASSERT_NE(dynamic_cast<TAlphaBlendSequence*>(transition.get()), nullptr);
    // The new smooth transition gets its own default duration, not the 1500 the removed shutter
    // had.
    EXPECT_EQ(transition->Duration(), TAlphaBlendSequence().Duration());
}

TEST(TransitionChooser, CancelLeavesTheSlidesTransitionAndTheProjectAsTheyWere)
{
    TScreenSaverProject project;
    TSlideSequence slide;
    TShutterBlendSequence shutter;
    shutter.SetDuration(1500);
    slide.SetTransition(&shutter);

    // As the grid calls it: a working copy, stored back only on OK.
    std::unique_ptr<TTransitionSequence> working = slide.Transition()->CloneAs<TTransitionSequence>();
    TfrmTransitionSequence chooser;
    WhenShown(chooser, false, [&] { chooser.SelectRow(4); });
    // Execute returns false on Cancel, so the slide keeps its transition and the copy is dropped.
    if (chooser.Execute(&project, working))
        slide.SetTransition(working.get());
    ASSERT_NE(dynamic_cast<const TShutterBlendSequence*>(slide.Transition()), nullptr);
    EXPECT_EQ(slide.Transition()->Duration(), 1500);
    // Cancel leaves the project unmodified.
    EXPECT_FALSE(project.Modified());
}

TEST(TransitionChooser, IsThePropertyGridsDefault)
{
    QWidget parent;
    const TPropertyGridDialogs dialogs = DefaultPropertyGridDialogs(&parent);
    ASSERT_TRUE(dialogs.ChooseTransition);
    bool opened = false;
    // The handler checks the type of the modal window that opens, then rejects it, so the hook
    // returns false.
    WhenModal([&](QWidget& window) {
        opened = dynamic_cast<TfrmTransitionSequence*>(&window) != nullptr;
        static_cast<QDialog&>(window).reject();
    });
    std::unique_ptr<TTransitionSequence> transition;
    EXPECT_FALSE(dialogs.ChooseTransition(nullptr, transition));
    EXPECT_TRUE(opened);
}

// ---- the particle-wave chooser

class WaveChooser : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test library lives under System/PSSSWaves in the scratch folder, which
        // SetProgramFolder makes the chooser read.
        const std::filesystem::path waves = FScratch.Path / "System" / "PSSSWaves";
        std::filesystem::create_directories(waves);
        // Written out of order, with distinct particle counts to tell them apart.
        const std::vector<std::pair<std::string, int>> files{{"Swirl.psw", 300}, {"aurora.psw", 100},
                                                             {"Comet.psw", 200}};
        for (const auto& [name, count] : files) {
            TWaveConfig config;
            config.ParticleCount = count;
            config.SaveToWaveFile((waves / name).string());
        }
        // The text file does not end in .psw, and the listing below holds only the three wave
        // files.
        std::ofstream((waves / "notes.txt").string()) << "not a wave";
        SetProgramFolder(FScratch.Path.string());
    }
    // Resetting the program folder keeps later tests from seeing this scratch library.
    void TearDown() override { SetProgramFolder({}); }

    // The preview plays a single sequence, the one at index 0.
    TPSSSWaveSequence& Played(TfrmPSSSWaveSequence& chooser)
    {
        return static_cast<TPSSSWaveSequence&>(*chooser.PreviewControl->Sequences().Items(0));
    }

private:
    TScratchFolder FScratch{"wave-chooser"};
};

TEST_F(WaveChooser, ListsTheLibrarySortedByNameWithoutExtensions)
{
    TfrmPSSSWaveSequence chooser;
    std::vector<std::string> library;
    ListWaveFiles(library);
    std::vector<std::string> listed = chooser.WaveFiles();
    // aurora comes before Comet, so the order ignores letter case; plain byte order would put it
    // last.
    EXPECT_EQ(listed, (std::vector<std::string>{"aurora.psw", "Comet.psw", "Swirl.psw"}));
    // Sorting both lists in byte order compares them as sets: the chooser shows the same files the
    // library lists.
    std::sort(library.begin(), library.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, library);
    ASSERT_EQ(chooser.treePSSSWaves->topLevelItemCount(), 3);
    // Rows show the names without .psw.
    EXPECT_EQ(RowText(*chooser.treePSSSWaves, 0), "aurora");
    EXPECT_EQ(RowText(*chooser.treePSSSWaves, 2), "Swirl");
}

TEST_F(WaveChooser, ThePreviewPlaysTheFirstFileAt640x480AndRestartsWithEveryChoice)
{
    // The preview's frame gate reads this clock: each tick below is a frame.
    TManualClockScope clock(1000);
    TfrmPSSSWaveSequence chooser;
    EXPECT_EQ(chooser.tmrAnimate->interval(), 30);
    EXPECT_EQ(chooser.SelectedRow(), 0);
    EXPECT_EQ(chooser.PreviewControl->Raster().Width(), 640);
    EXPECT_EQ(chooser.PreviewControl->Raster().Height(), 480);
    ASSERT_EQ(chooser.PreviewControl->Sequences().Count(), 1);
    EXPECT_EQ(Played(chooser).WaveCfg().ParticleCount, 100);
    EXPECT_EQ(Played(chooser).Name(), "aurora");

    // Run the effect a while, then choose another file.
    for (int frame = 0; frame < 3; ++frame) {
        // Each frame moves the manual clock 25 ms and calls the timer slot directly, with no real
        // timer waiting.
        clock.Clock().Advance(25);
        chooser.tmrAnimateTimer();
    }
    // Three frames are enough for the first file's configuration to be taken up.
    EXPECT_FALSE(Played(chooser).ConfigPending());
    chooser.SelectRow(2);
    EXPECT_EQ(Played(chooser).WaveCfg().ParticleCount, 300);
    EXPECT_EQ(Played(chooser).Name(), "Swirl");
    // A new choice makes the configuration pending again, with the waves reset to position 0 and
    // 300 particles.
    EXPECT_TRUE(Played(chooser).ConfigPending());
    EXPECT_EQ(Played(chooser).Waves().Pos, 0.0f);
    EXPECT_EQ(Played(chooser).Waves().Count(), 300);
}

TEST_F(WaveChooser, OkGivesTheSequenceTheChosenConfigurationNameAndEightSeconds)
{
    TPSSSWaveSequence sequence;
    sequence.SetDuration(1234);
    TfrmPSSSWaveSequence chooser;
    WhenShown(chooser, true, [&] { chooser.SelectRow(1); });
    ASSERT_TRUE(chooser.Execute(sequence));
    EXPECT_EQ(sequence.Name(), "Comet");
    EXPECT_EQ(sequence.WaveCfg().ParticleCount, 200);
    // OK always sets the duration to 8000, whatever it was before.
    EXPECT_EQ(sequence.Duration(), 8000);
}

TEST_F(WaveChooser, CancelLeavesTheSequenceAsItWas)
{
    TPSSSWaveSequence sequence;
    sequence.SetName("Mine");
    sequence.SetDuration(1234);
    sequence.WaveCfg().ParticleCount = 42;
    TfrmPSSSWaveSequence chooser;
    WhenShown(chooser, false, [&] { chooser.SelectRow(2); });
    EXPECT_FALSE(chooser.Execute(sequence));
    EXPECT_EQ(sequence.Name(), "Mine");
    EXPECT_EQ(sequence.Duration(), 1234);
    // Cancel leaves name, duration and configuration untouched, even though row 2 was selected.
    EXPECT_EQ(sequence.WaveCfg().ParticleCount, 42);
}

TEST(WaveChooserEmpty, WithoutWaveFilesOkGivesTheDefaultsAndEightSeconds)
{
    TScratchFolder empty{"wave-chooser-empty"};
    SetProgramFolder(empty.Path.string());
    TPSSSWaveSequence sequence;
    {
        TfrmPSSSWaveSequence chooser;
        EXPECT_EQ(chooser.treePSSSWaves->topLevelItemCount(), 0);
        // A timer tick with no file listed is run once before the dialog is shown.
        chooser.tmrAnimateTimer();
        WhenShown(chooser, true);
        EXPECT_TRUE(chooser.Execute(sequence));
    }
    // The chooser is gone and the program folder reset before the checks, so a failed check cannot
    // leave the empty folder in place.
    SetProgramFolder({});
    EXPECT_EQ(sequence.Duration(), 8000);
    // With no file to choose, OK still sets 8000 ms and leaves the default configuration.
    EXPECT_EQ(sequence.WaveCfg().ParticleCount, TWaveConfig().ParticleCount);
}

} // namespace
