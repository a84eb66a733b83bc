#pragma once
// The editor's undo and redo. A step keeps what an edit changed, as copies
// made through the persistence layer: the sequences inserted, deleted or
// changed, the moves of the order, the screensaver's settings. Media and
// fonts stay shared: the step records which media and fonts the project held
// before and after, and keeps alive (out of the project's lists) those an
// undo or a redo has to bring back, together with the media numbers spent.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nocteva {

class TEmbeddedFont;
class TMedia;
class TScreenSaverInfo;
class TScreenSaverProject;
class TSequence;

class TEditorUndo {
public:
    TEditorUndo();
    ~TEditorUndo();
    TEditorUndo(const TEditorUndo&) = delete;
    TEditorUndo& operator=(const TEditorUndo&) = delete;

    // Forgets every step (a new or another project).
    void Clear();
    bool CanUndo() const { return !FUndo.empty(); }
    bool CanRedo() const { return !FRedo.empty(); }
    int UndoCount() const { return static_cast<int>(FUndo.size()); }
    int RedoCount() const { return static_cast<int>(FRedo.size()); }
    // The dictionary key naming the step an undo or a redo would take
    // ("dicStepMoveSequence"); empty when there is none.
    std::string UndoStepKey() const;
    std::string RedoStepKey() const;

    // An edit in steps: Begin before the project changes, then each change
    // recorded as it is made, End after. Nested Begin/End pairs form one
    // step. An edit that records nothing leaves no step.
    void Begin(TScreenSaverProject& project, int selection);
    void End(TScreenSaverProject& project, int selection);
    bool InEdit() const { return FDepth > 0; }
    // Drops the open step (the edit failed and was taken back by its
    // caller); media the edit added are removed.
    void Cancel(TScreenSaverProject& project);

    // Within Begin/End: an insert (after it, at its index), a delete (before
    // it), a move, a change of a sequence (before it) or of the settings
    // (before them).
    void RecordInsert(const TScreenSaverProject& project, int index);
    void RecordDelete(const TScreenSaverProject& project, int index);
    void RecordMove(int fromIndex, int toIndex);
    void RecordChange(const TScreenSaverProject& project, int index);
    void RecordSettings(const TScreenSaverProject& project);

    // Drops media and fonts no sequence uses; within an edit they are kept
    // alive by the step, so that its undo brings them back.
    void RemoveUnused(TScreenSaverProject& project);

    // The state an edit reported after the fact (the property grid, the
    // visual editors) is compared with: the selected sequence as it is now.
    // Taken on every change of selection and after every step.
    void TakeBaseline(const TScreenSaverProject* project, int selection);
    // Records a change of the selected sequence since the baseline, if it
    // differs; true when a step was recorded.
    bool RecordBaselineChange(TScreenSaverProject& project, int selection);

    // Undo and redo the last step; the selection the step had before or
    // after it, -1 when there was nothing to do.
    int Undo(TScreenSaverProject& project);
    int Redo(TScreenSaverProject& project);

    // Saving drops unused media and fonts: while steps may bring them back
    // they are kept out of the save and given back after it.
    class TSaveGuard {
    public:
        TSaveGuard(TEditorUndo& undo, TScreenSaverProject& project);
        ~TSaveGuard();
        TSaveGuard(const TSaveGuard&) = delete;
        TSaveGuard& operator=(const TSaveGuard&) = delete;

    private:
        TScreenSaverProject& FProject;
        std::vector<std::pair<int, std::unique_ptr<TMedia>>> FMedia;
        std::vector<std::pair<int, std::unique_ptr<TEmbeddedFont>>> FFonts;
    };

    struct TStep;
    struct TResources {
        std::vector<std::int32_t> MediaIds; // in list order
        std::int32_t LastMediaId = 0;
        std::vector<std::string> Fonts;     // in list order
    };

private:
    int Apply(TScreenSaverProject& project, bool undo);

    std::vector<std::unique_ptr<TStep>> FUndo;
    std::vector<std::unique_ptr<TStep>> FRedo;
    std::unique_ptr<TStep> FOpen;
    int FDepth = 0;
    // The baseline: the selected sequence and the resources as they were.
    int FBaselineIndex = -1;
    std::unique_ptr<TSequence> FBaseline;
    TResources FBaselineResources;
};

} // namespace nocteva
