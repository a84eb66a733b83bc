#include "core/playback/ShowPlayer.h"

#include "core/model/ScreenSaverModel.h"
#include "core/platform/Clock.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/playback/TransitionSequences.h"

#include <cstdio>
#include <exception>

namespace nocteva {

TShowPlayer::TShowPlayer() : FTimeline(std::make_unique<TSequenceControler>())
{
    // The particle waves draw through the back raster.
    FRasters.SetDoubleBuffered(true);
    FTimeline->SetLoop(true);
    // The record never grows past its limit, so keeping it costs no
    // allocation of its own.
    FMediaActions.reserve(MaxMediaActions);
}

TShowPlayer::~TShowPlayer()
{
    // The clones stop while the engine they talk to is whole, pages that a
    // transition started early included. A destructor must not throw: a
    // sequence that fails to stop is only named.
    try {
        FTimeline->Stop();
        Sequences().StopAll();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

// ---------------------------------------------------------------- the timeline

void TShowPlayer::FillFromProject(const TScreenSaverProject& Project)
{
    SetRasterSize(Project.ScreenSaverInfo().ScreenWidth(), Project.ScreenSaverInfo().ScreenHeight());
    for (int i = 0; i < Project.Sequences().Count(); ++i)
        AddSequence(*Project.Sequences().Items(i));
}

void TShowPlayer::FillFromSequence(const TScreenSaverProject& Project, int Index)
{
    SetRasterSize(Project.ScreenSaverInfo().ScreenWidth(), Project.ScreenSaverInfo().ScreenHeight());
    AddSequence(*Project.Sequences().Items(Index));
}

void TShowPlayer::AddSequenceSized(std::int32_t AWidth, std::int32_t AHeight, const TSequence& Sequence)
{
    SetRasterSize(AWidth, AHeight);
    AddSequence(Sequence);
}

void TShowPlayer::AddSequence(const TSequence& Sequence)
{
    const auto adopt = [this](std::unique_ptr<TSequence> clone) {
        if (auto* s = dynamic_cast<TScreenSaverSequence*>(clone.get()))
            s->SetAnimator(this);
        FTimeline->Sequences().Add(std::move(clone));
    };
    // The transition plays right before the page it leads into.
    if (const auto* blendable = dynamic_cast<const TBlendableSequence*>(&Sequence))
        if (blendable->Transition())
            adopt(blendable->Transition()->CloneAs<TSequence>());
    adopt(Sequence.CloneAs<TSequence>());
}

// ---------------------------------------------------------------- playing

void TShowPlayer::Start()
{
    FTimeline->Start();
    FLastFrameTime = CurrentTime();
    FStillSequence = nullptr;
}

bool TShowPlayer::Tick()
{
    if (!FTimeline->Current())
        return false;
    const std::uint32_t now = CurrentTime();
    // Unsigned, so a clock that wrapped still counts forward.
    if (now - FLastFrameTime <= 20)
        return false;
    FLastFrameTime = now;
    ++FFrames;
    const TSequence* drawing = FTimeline->Current();
    const auto* drawingSequence = dynamic_cast<const TScreenSaverSequence*>(drawing);
    // A still sequence that drew the last frame draws the same picture again.
    const bool unchanged = drawing == FStillSequence;
    FTimeline->Frame();
    FStillSequence = drawingSequence && drawingSequence->IsStill() ? drawing : nullptr;
    const TSequence* current = FTimeline->Current();
    const auto* screenSaverSequence = dynamic_cast<const TScreenSaverSequence*>(current);
    // A plain timed sequence has no picture of its own but still lives in
    // the raster; only a sequence that paints itself is left alone.
    if (unchanged || !current || (screenSaverSequence && !screenSaverSequence->NeedsRepaint()))
        return false;
    ++FRepaintRequests;
    return true;
}

void TShowPlayer::StopAll()
{
    FTimeline->Stop();
    FStillSequence = nullptr;
    StopMovie();
    StopAudio(0);
    StopAudio(1);
}

void TShowPlayer::RestartCurrent()
{
    FTimeline->RestartCurrent();
    FStillSequence = nullptr;
}

// ---------------------------------------------------------------- media

void TShowPlayer::Emit(TMediaAction Action)
{
    // Only the recent past is kept: a show plays for hours.
    if (FMediaActions.size() >= MaxMediaActions)
        FMediaActions.erase(FMediaActions.begin(), FMediaActions.begin() + MaxMediaActions / 2);
    FMediaActions.push_back(std::move(Action));
    if (FSink)
        FSink->ApplyMediaAction(FMediaActions.back());
}

void TShowPlayer::SetAudioDisabled(bool Value)
{
    FAudioDisabled = Value;
    if (Value) {
        StopAudio(0);
        StopAudio(1);
    }
}

void TShowPlayer::SetMoviesDisabled(bool Value)
{
    FMoviesDisabled = Value;
    if (Value)
        StopMovie();
}

TShowPlayer::TAudioChannel* TShowPlayer::Channel(int Index)
{
    return Index == 0 ? &FSound : Index == 1 ? &FMusic : nullptr;
}

const std::string& TShowPlayer::AudioFileName(int Index) const
{
    static const std::string none;
    return Index == 0 ? FSound.FileName : Index == 1 ? FMusic.FileName : none;
}

bool TShowPlayer::AudioKept(int Index) const
{
    return Index == 0 ? FSound.Kept : Index == 1 && FMusic.Kept;
}

void TShowPlayer::LoadAudio(const std::string& FileName, int Index)
{
    TAudioChannel* channel = Channel(Index);
    if (FAudioDisabled || !channel)
        return;
    if (channel->Open && FileName == channel->FileName) {
        // The same file stays open and is not restarted while it plays.
        channel->Kept = true;
        Emit({TMediaAction::maKeepAudio, FileName, Index, false});
        return;
    }
    // Opening another file closes the one the channel had, which stops it.
    channel->FileName = FileName;
    channel->Open = true;
    Emit({TMediaAction::maOpenAudio, FileName, Index, false});
}

void TShowPlayer::PlayAudio(bool Loop, int Index)
{
    TAudioChannel* channel = Channel(Index);
    if (FAudioDisabled || !channel)
        return;
    // A kept file that still plays goes on without a break.
    if (channel->Kept && IsPlaying(Index))
        return;
    channel->Kept = false;
    Emit({TMediaAction::maPlayAudio, channel->FileName, Index, Loop});
}

void TShowPlayer::StopAudio(int Index)
{
    TAudioChannel* channel = Channel(Index);
    if (!channel || !channel->Open)
        return;
    // A closed channel holds no file: loading the same file again opens it
    // again instead of keeping a file that can no longer play.
    Emit({TMediaAction::maStopAudio, channel->FileName, Index, false});
    channel->FileName.clear();
    channel->Open = false;
    channel->Kept = false;
}

void TShowPlayer::PlayMovie(TMovieSequence& Sequence)
{
    if (FMoviesDisabled)
        return;
    FMovieFile = Sequence.MovieFileName();
    FMovieOpen = true;
    Emit({TMediaAction::maOpenMovie, FMovieFile, -1, false});
}

void TShowPlayer::ShowMovie()
{
    if (FMoviesDisabled || !FMovieOpen)
        return;
    Emit({TMediaAction::maShowMovie, FMovieFile, -1, false});
}

void TShowPlayer::StopMovie()
{
    if (!FMovieOpen)
        return;
    FMovieOpen = false;
    Emit({TMediaAction::maStopMovie, FMovieFile, -1, false});
    FMovieFile.clear();
}

bool TShowPlayer::IsMoviePlaying() const
{
    return IsPlaying(-1);
}

} // namespace nocteva
