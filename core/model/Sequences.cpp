/*
 * Implements the timeline. Each sequence keeps its own start clock and active flag, so DoStart and
 * DoStop run once per activation however often Start and Stop are called. The list stops its items
 * before deleting or clearing them. The controller walks the list by index, always stopping the
 * old sequence before starting the new one, and Frame is where time moves it on.
 */
#include "core/model/Sequences.h"

#include "core/platform/Clock.h"

#include <algorithm>

namespace nocteva {

// ---------------------------------------------------------------- TSequence

const TReflectiveClass& TSequence::StaticClass()
{
    // Only Name and Duration are published, so these two alone are saved and read, and reading
    // goes through their setters.
    static const TReflectiveClass cls = TReflectiveClass::Make<TSequence, TReflectivePersistent>(
        "TSequence", {
                         published::String("Name", &TSequence::Name, &TSequence::SetName),
                         published::Integer("Duration", &TSequence::Duration, &TSequence::SetDuration),
                     });
    return cls;
}

TSequence::TSequence() = default;

std::int32_t TSequence::DurationTenths() const
{
    // The 64-bit intermediate keeps the multiplication from overflowing; 8000 ms gives 80, and
    // 1234 ms truncates to 12.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(FDuration) * 10 / 1000);
}

void TSequence::SetDurationTenths(std::int32_t tenths)
{
    // 12 tenths gives 1200 ms.
    FDuration = static_cast<std::int32_t>(static_cast<std::int64_t>(tenths) * 1000 / 10);
}

void TSequence::Start()
{
    // Restarting a sequence that is already active skips DoStart and only resets its clock below.
    if (!FActive) {
        DoStart();
        FActive = true;
    }
    FStartTime = CurrentTime();
}

void TSequence::Stop()
{
    if (FActive) {
        DoStop();
        FActive = false;
    }
}

void TSequence::Step()
{
    DoFrame();
}

std::int32_t TSequence::Elapsed() const
{
    return std::min(TimeDifference(CurrentTime(), FStartTime), FDuration);
}

std::int32_t TSequence::Progress(std::int32_t range) const
{
    const std::int32_t elapsed = Elapsed();
    // Elapsed is clamped to Duration, so reaching it means the time is over. With range 100 and
    // Duration 8000, 2000 ms elapsed gives 25, and 8000 ms gives 99 rather than 100.
    if (elapsed >= FDuration)
        return range - 1;
    return static_cast<std::int32_t>(static_cast<std::int64_t>(elapsed) * range / FDuration);
}

bool TSequence::IsRunning() const
{
    return Elapsed() < FDuration;
}

int TSequence::MediaUseCount(std::int32_t) const
{
    return 0;
}

// ---------------------------------------------------------------- TSequenceList

const TReflectiveClass& TSequenceList::StaticClass()
{
    static const TReflectiveClass cls =
        TReflectiveClass::Make<TSequenceList, TReflectiveObjectList>("TSequenceList", {});
    return cls;
}

TSequenceList::~TSequenceList()
{
    StopAll();
}

void TSequenceList::StopAll()
{
    for (int i = 0; i < Count(); ++i)
        if (TSequence* item = Items(i))
            item->Stop();
}

void TSequenceList::Delete(int index)
{
    // The item is stopped while the list still owns it, so DoStop runs before the base class frees
    // it.
    Items(index)->Stop();
    TReflectiveObjectList::Delete(index);
}

void TSequenceList::Clear()
{
    StopAll();
    TReflectiveObjectList::Clear();
}

void RegisterSequenceClasses()
{
    RegisterReflectiveClass(TSequence::StaticClass());
    RegisterReflectiveClass(TSequenceList::StaticClass());
}

// ---------------------------------------------------------------- TSequenceControler

TSequenceControler::TSequenceControler() : FSequences(std::make_unique<TSequenceList>()) {}

// The list stops its sequences before it frees them.
TSequenceControler::~TSequenceControler() = default;

void TSequenceControler::SetCurrentIndex(std::int32_t index)
{
    // An index the list does not hold raises before anything changes, so
    // the timeline never points past its list (a Start on an empty list
    // would otherwise leave index 0 behind for every later Stop to trip on).
    TSequence* next = index >= 0 ? FSequences->Items(index) : nullptr;
    // Passing the current index stops and restarts the same sequence, running DoStop then DoStart;
    // RestartCurrent relies on this.
    if (FCurrentIndex >= 0)
        FSequences->Items(FCurrentIndex)->Stop();
    FCurrentIndex = index;
    if (next)
        next->Start();
}

void TSequenceControler::First()
{
    SetCurrentIndex(0);
}

void TSequenceControler::Next()
{
    // At the last index a looping timeline wraps to 0; otherwise Stop clears the index and the
    // running flag.
    if (FCurrentIndex < FSequences->Count() - 1)
        SetCurrentIndex(FCurrentIndex + 1);
    else if (FLoop)
        First();
    else
        Stop();
}

TSequence* TSequenceControler::Current() const
{
    return FCurrentIndex < 0 ? nullptr : FSequences->Items(FCurrentIndex);
}

TSequence* TSequenceControler::PeekNext() const
{
    // Mirrors Next: from index -1 this gives item 0, and past the end it wraps only when looping
    // with a non-empty list. It returns null where Next would stop.
    if (FCurrentIndex + 1 < FSequences->Count())
        return FSequences->Items(FCurrentIndex + 1);
    if (FLoop && FSequences->Count() > 0)
        return FSequences->Items(0);
    return nullptr;
}

void TSequenceControler::Start()
{
    FRunning = true;
    // The timeline clock is set before First, so RunningTime counts from the start of the whole
    // show, not of the current sequence.
    FStartTime = CurrentTime();
    First();
}

void TSequenceControler::Stop()
{
    SetCurrentIndex(-1);
    FRunning = false;
}

void TSequenceControler::Frame()
{
    // Does nothing before Start, after Stop, or while there is no current sequence.
    if (!FRunning)
        return;
    TSequence* current = Current();
    if (!current)
        return;
    current->Step();
    if (current->IsRunning())
        return;
    // Elapsed is clamped to Duration, so this extra frame draws the exact end
    // state before the next sequence starts.
    if (current->Active())
        current->Step();
    Next();
}

void TSequenceControler::RestartCurrent()
{
    SetCurrentIndex(FCurrentIndex);
}

std::int32_t TSequenceControler::RunningTime() const
{
    return TimeDifference(CurrentTime(), FStartTime);
}

} // namespace nocteva
