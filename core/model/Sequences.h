#pragma once
// The timeline: a named span of time with a start/frame/stop life cycle
// (TSequence), the owning persisted list of them (TSequenceList), and the
// looping controller that drives the current sequence frame by frame and
// moves on when it has run out (TSequenceControler).
//
// Whoever owns a sequence stops it before freeing it, while every part of
// the sequence still exists (the list does so for its items); a sequence's
// destructor does not stop it.

#include "core/persistence/ReflectionObjects.h"

#include <cstdint>
#include <memory>
#include <string>

namespace nocteva {

class TScreenSaverProject;

class TSequence : public TReflectivePersistent {
    NOCTEVA_REFLECTIVE_CLASS(TSequence)
public:
    TSequence();

    const std::string& Name() const { return FName; }
    void SetName(const std::string& name) { FName = name; }
    // Milliseconds; new sequences last 8000. A value <= 0 ends at once unless
    // a subclass decides otherwise in IsRunning.
    std::int32_t Duration() const { return FDuration; }
    void SetDuration(std::int32_t duration) { FDuration = duration; }
    // Duration in tenths of a second (truncating), as the editor shows it.
    std::int32_t DurationTenths() const;
    void SetDurationTenths(std::int32_t tenths);

    std::uint32_t StartTime() const { return FStartTime; }
    bool Active() const { return FActive; }

    // Starts an inactive sequence with DoStart; in every case restarts its
    // clock, after DoStart, so preparing does not count as show time.
    void Start();
    void Stop();
    // One frame.
    void Step();
    // Time since the start, never more than Duration.
    std::int32_t Elapsed() const;
    // Elapsed mapped onto 0 .. range-1; range-1 once the time is over.
    std::int32_t Progress(std::int32_t range) const;

    virtual bool IsRunning() const;

    // What the project asks of every kind of sequence. The kinds that show
    // or play media, draw text or carry a transition answer in their own
    // classes; a plain timed sequence uses nothing.
    TScreenSaverProject* Project() const { return FProject; }
    virtual void SetProject(TScreenSaverProject* project) { FProject = project; }
    // How often this sequence (with its transition) refers to the media.
    virtual int MediaUseCount(std::int32_t mediaId) const;
    // Text sequences name the font they draw with; others give "".
    virtual bool IsTextSequence() const { return false; }
    virtual std::string FontName() const { return {}; }
    // The duration of the transition in front of this sequence, 0 for none.
    virtual std::int32_t TransitionDuration() const { return 0; }

protected:
    virtual void DoStart() {}
    virtual void DoStop() {}
    virtual void DoFrame() {}

private:
    std::int32_t FDuration = 8000;
    std::uint32_t FStartTime = 0;
    std::string FName;
    bool FActive = false;
    TScreenSaverProject* FProject = nullptr;
};

// Only sequences enter the list; empty entries and other classes found in
// damaged or foreign data are dropped.
class TSequenceList : public TObjectListOf<TSequence> {
    NOCTEVA_REFLECTIVE_CLASS(TSequenceList)
public:
    TSequenceList() = default;
    // Stops the items before they go.
    ~TSequenceList() override;

    // Deleting or clearing stops the items first.
    void Delete(int index);
    void Clear();
    // Stops every active item: the current one of a timeline and any page a
    // transition started early.
    void StopAll();
};

class TSequenceControler {
public:
    TSequenceControler();
    ~TSequenceControler();
    TSequenceControler(const TSequenceControler&) = delete;
    TSequenceControler& operator=(const TSequenceControler&) = delete;

    TSequenceList& Sequences() { return *FSequences; }
    const TSequenceList& Sequences() const { return *FSequences; }
    std::int32_t CurrentIndex() const { return FCurrentIndex; }
    bool Loop() const { return FLoop; }
    void SetLoop(bool value) { FLoop = value; }
    bool Running() const { return FRunning; }
    std::uint32_t StartTime() const { return FStartTime; }

    // Stops the current sequence and starts the one at index (none for -1).
    void SetCurrentIndex(std::int32_t index);
    void First();
    void Next();
    TSequence* Current() const;
    // The sequence Next would start, without changing anything.
    TSequence* PeekNext() const;
    void Start();
    void Stop();
    // One tick of the timeline.
    void Frame();
    void RestartCurrent();
    std::int32_t RunningTime() const;

private:
    std::unique_ptr<TSequenceList> FSequences;
    std::int32_t FCurrentIndex = -1;
    bool FLoop = false;
    bool FRunning = false;
    std::uint32_t FStartTime = 0;
};

// Registers TSequence and TSequenceList.
void RegisterSequenceClasses();

} // namespace nocteva
