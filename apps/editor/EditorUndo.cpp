/*
 * Keeps undo and redo stacks of steps, each a list of operations holding cloned sequences or
 * settings taken before and after an edit. Begin opens a step and counts nesting, the Record calls
 * append operations to the open step, and End adds the after-snapshots, pushes the step onto the
 * undo stack and clears redo. Apply pops a step from one stack, replays its operations backwards
 * for undo or forwards for redo, and brings media and fonts to the step's recorded lists through
 * MoveResources before pushing the step onto the other stack. A baseline snapshot of the selected
 * sequence, retaken after each step and each change of selection, lets changes made outside
 * Begin/End be caught by comparing serialized bytes. TSaveGuard takes unused media and fonts out
 * of the project for the length of a save while any step exists.
 */
#include "apps/editor/EditorUndo.h"

#include "core/model/EmbeddedFontManager.h"
#include "core/model/MediaManager.h"
#include "core/model/ScreenSaverModel.h"
#include "core/model/Sequences.h"
#include "core/platform/Streams.h"

#include <algorithm>

namespace nocteva {

namespace {

// Kinds of operation a step records; Apply maps each to its inverse for undo and to its replay for
// redo.
enum class TOpKind { Insert, Delete, Move, Change, Settings };

// An independent copy of the sequence at INDEX, owned by the caller; the project's list is left as
// it is.
std::unique_ptr<TSequence> Snapshot(const TScreenSaverProject& project, int index)
{
    return project.Sequences().Items(index)->CloneAs<TSequence>();
}

// Inserts a fresh clone of SNAPSHOT, so the step keeps its own copy and can apply it again later;
// the clone is attached to PROJECT before it enters the list.
void PutSequence(TScreenSaverProject& project, int index, const TSequence& snapshot)
{
    auto sequence = snapshot.CloneAs<TSequence>();
    sequence->SetProject(&project);
    project.Sequences().Insert(index, std::move(sequence));
}

// Equal only when both objects serialize to the same bytes, so any persisted property counts as a
// difference and state that is not persisted does not.
bool SameData(const TReflectivePersistent& a, const TReflectivePersistent& b)
{
    TMemoryStream first, second;
    a.SaveToStream(first);
    b.SaveToStream(second);
    return first.Bytes() == second.Bytes();
}

// The media numbers and font names the project holds now, each in list order, plus the last media
// number handed out; MoveResources later restores exactly this order.
TEditorUndo::TResources ResourcesOf(const TScreenSaverProject& project)
{
    TEditorUndo::TResources r;
    const TMediaManager& media = project.MediaManager();
    for (int i = 0; i < media.MediaCount(); ++i)
        r.MediaIds.push_back(media.Media(i)->MediaID);
    r.LastMediaId = media.LastMediaId();
    const TEmbeddedFontManager& fonts = project.FontManager();
    for (int i = 0; i < fonts.FontCount(); ++i)
        r.Fonts.push_back(fonts.Fonts(i)->Name);
    return r;
}

// Position of KEY in ORDER, or ORDER's size when it is absent; e.g. order {7, 3, 9}: key 3 gives
// 1, key 5 gives 3. Callers compare the result with the size to test absence and use it as a sort
// rank.
template <class T>
int RankIn(const std::vector<T>& order, const T& key)
{
    const auto it = std::find(order.begin(), order.end(), key);
    return it == order.end() ? static_cast<int>(order.size()) : static_cast<int>(it - order.begin());
}

} // namespace

// One undoable edit: its operations in recorded order, plus the selection and the resource lists
// on each side of it.
struct TEditorUndo::TStep {
    struct TOp {
        TOpKind Kind;
        // Sequence index the operation acts on; for Move, the place the sequence came from.
        int Index = -1;
        // For Move only: the place the sequence went to.
        int To = -1;
        // Insert fills only After, Delete only Before, Change both (After is added at End).
        std::unique_ptr<TSequence> Before, After;
        // Settings only: InfoBefore when recorded, InfoAfter at End.
        std::unique_ptr<TScreenSaverInfo> InfoBefore, InfoAfter;
    };
    std::vector<TOp> Ops;
    int SelectionBefore = -1;
    int SelectionAfter = -1;
    // Resource lists at Begin and at End; MoveResources brings the project to Before on undo and
    // to After on redo.
    TResources Before, After;
    // Media and fonts of the side of the step the project is not on.
    std::vector<std::unique_ptr<TMedia>> Media;
    std::vector<std::unique_ptr<TEmbeddedFont>> Fonts;

    // Brings the project's media and fonts to TARGET: what it does not hold
    // and no sequence uses goes into the step, what the step holds and
    // TARGET names comes back at its place.
    void MoveResources(TScreenSaverProject& project, const TResources& target)
    {
        TMediaManager& media = project.MediaManager();
        // The resources held so far are taken out first; the extraction below refills Media, and
        // whatever of HELD cannot be placed goes back into it.
        std::vector<std::unique_ptr<TMedia>> held = std::move(Media);
        Media.clear();
        // Walks backwards so extracting index i does not shift the indexes still to be visited.
        for (int i = media.MediaCount() - 1; i >= 0; --i) {
            const std::int32_t id = media.Media(i)->MediaID;
            // Only media absent from TARGET and used by no sequence leave the project; media a
            // sequence still uses stay even when TARGET lacks them.
            if (RankIn(target.MediaIds, id) == static_cast<int>(target.MediaIds.size()) &&
                project.MediaUseCount(id) == 0)
                Media.push_back(media.ExtractMedia(i));
        }
        // Sorting the held media by their rank in TARGET means each insert finds its lower-ranked
        // neighbours already in place.
        std::sort(held.begin(), held.end(), [&](const auto& a, const auto& b) {
            return RankIn(target.MediaIds, a->MediaID) < RankIn(target.MediaIds, b->MediaID);
        });
        for (auto& m : held) {
            const int rank = RankIn(target.MediaIds, m->MediaID);
            // Media TARGET lacks, or whose number the project already holds, stay in the step.
            if (rank == static_cast<int>(target.MediaIds.size()) || media.FindMedia(m->MediaID)) {
                Media.push_back(std::move(m));
                continue;
            }
            // Finds the first media ranked at or after this one; e.g. target {4, 8, 2}, project
            // holding 4 and 2, held 8 of rank 1: 4 has rank 0, 2 has rank 2, so at stops at 1,
            // giving 4, 8, 2.
            int at = 0;
            while (at < media.MediaCount() && RankIn(target.MediaIds, media.Media(at)->MediaID) < rank)
                ++at;
            media.InsertMedia(at, std::move(m));
        }
        // The last number is never set below TARGET's nor below any number still listed, so a new
        // media cannot reuse a number some media holds.
        std::int32_t last = target.LastMediaId;
        for (int i = 0; i < media.MediaCount(); ++i)
            last = std::max(last, media.Media(i)->MediaID);
        media.SetLastMediaId(last);

        // Fonts go through the same steps, keyed by name and with use checked through FontInUse.
        TEmbeddedFontManager& fonts = project.FontManager();
        std::vector<std::unique_ptr<TEmbeddedFont>> heldFonts = std::move(Fonts);
        Fonts.clear();
        for (int i = fonts.FontCount() - 1; i >= 0; --i) {
            const std::string& name = fonts.Fonts(i)->Name;
            if (RankIn(target.Fonts, name) == static_cast<int>(target.Fonts.size()) && !project.FontInUse(name))
                Fonts.push_back(fonts.ExtractFont(i));
        }
        std::sort(heldFonts.begin(), heldFonts.end(), [&](const auto& a, const auto& b) {
            return RankIn(target.Fonts, a->Name) < RankIn(target.Fonts, b->Name);
        });
        for (auto& f : heldFonts) {
            const int rank = RankIn(target.Fonts, f->Name);
            int index = -1;
            // A font whose name the list already holds stays in the step rather than being
            // inserted a second time.
            if (rank == static_cast<int>(target.Fonts.size()) || fonts.IndexOfFont(f->Name, index)) {
                Fonts.push_back(std::move(f));
                continue;
            }
            int at = 0;
            while (at < fonts.FontCount() && RankIn(target.Fonts, fonts.Fonts(at)->Name) < rank)
                ++at;
            fonts.InsertFont(at, std::move(f));
        }
    }
};

namespace {

// The settings of TARGET; the name follows only while it is the one FROM
// had (a project saved under another name since keeps it), and the marks
// a save stamps stay.
void PutSettings(TScreenSaverProject& project, const TScreenSaverInfo& from, const TScreenSaverInfo& target)
{
    TScreenSaverInfo& info = project.ScreenSaverInfo();
    // Name, creation date and product fields are read before Assign overwrites them and written
    // back after it.
    const std::string name = info.ScreenSaverName;
    const double date = info.CreationDate;
    const std::string productName = info.ProductName;
    const std::string productVersion = info.ProductVersion;
    // E.g. on undo with FROM named A: a project still named A takes TARGET's name; a project now
    // named B keeps B.
    const bool nameFollows = name == from.ScreenSaverName;
    info.Assign(target);
    if (!nameFollows)
        info.ScreenSaverName = name;
    info.CreationDate = date;
    info.ProductName = productName;
    info.ProductVersion = productVersion;
}

} // namespace

TEditorUndo::TEditorUndo() = default;
TEditorUndo::~TEditorUndo() = default;

void TEditorUndo::Clear()
{
    // Drops both stacks, any open step, the nesting count and the baseline, so the next Begin
    // starts with no history.
    FUndo.clear();
    FRedo.clear();
    FOpen.reset();
    FDepth = 0;
    FBaseline.reset();
    FBaselineIndex = -1;
    FBaselineResources = {};
}

namespace {

// A step is named after what it did first: an insert also changes the
// selection, a delete also drops media.
std::string StepKey(const std::vector<std::unique_ptr<TEditorUndo::TStep>>& steps)
{
    // Empty when the stack is empty or its top step has no operation; only the top step is looked
    // at.
    if (steps.empty() || steps.back()->Ops.empty())
        return {};
    switch (steps.back()->Ops.front().Kind) {
    case TOpKind::Insert: return "dicStepInsertSequence";
    case TOpKind::Delete: return "dicStepDeleteSequence";
    case TOpKind::Move: return "dicStepMoveSequence";
    case TOpKind::Change: return "dicStepChangeSequence";
    case TOpKind::Settings: return "dicStepChangeSettings";
    }
    return {};
}

} // namespace

std::string TEditorUndo::UndoStepKey() const
{
    return StepKey(FUndo);
}

std::string TEditorUndo::RedoStepKey() const
{
    return StepKey(FRedo);
}

void TEditorUndo::Begin(TScreenSaverProject& project, int selection)
{
    // Only the outermost Begin creates the step and captures selection and resources; e.g. Begin,
    // Begin, End, End takes the depth 1, 2, 1, 0 and only the last End closes the step.
    if (FDepth++ > 0)
        return;
    FOpen = std::make_unique<TStep>();
    FOpen->SelectionBefore = selection;
    FOpen->Before = ResourcesOf(project);
}

void TEditorUndo::End(TScreenSaverProject& project, int selection)
{
    // An End without an open Begin is ignored; inner Ends only lower the depth.
    if (FDepth == 0 || --FDepth > 0)
        return;
    std::unique_ptr<TStep> step = std::move(FOpen);
    // A step with nothing recorded is dropped, but the baseline is still retaken at the current
    // selection.
    if (!step || step->Ops.empty()) {
        TakeBaseline(&project, selection);
        return;
    }
    // After-snapshots are taken now, from the project as the whole edit left it, so a sequence
    // changed several times in one step ends in its final state.
    for (TStep::TOp& op : step->Ops) {
        if (op.Kind == TOpKind::Change && op.Index >= 0 && op.Index < project.Sequences().Count())
            op.After = Snapshot(project, op.Index);
        else if (op.Kind == TOpKind::Settings)
            op.InfoAfter = project.ScreenSaverInfo().CloneAs<TScreenSaverInfo>();
    }
    // Changes whose index no longer names a sequence got no after-snapshot and are dropped, since
    // redo could not replay them.
    std::erase_if(step->Ops, [](const TStep::TOp& op) { return op.Kind == TOpKind::Change && !op.After; });
    step->SelectionAfter = selection;
    step->After = ResourcesOf(project);
    FUndo.push_back(std::move(step));
    // A new step makes the redo steps unreachable.
    FRedo.clear();
    TakeBaseline(&project, selection);
}

void TEditorUndo::Cancel(TScreenSaverProject& project)
{
    if (FDepth == 0)
        return;
    // Depth drops straight to zero, closing every nested level at once; the open step and its
    // operations are discarded.
    FDepth = 0;
    std::unique_ptr<TStep> step = std::move(FOpen);
    // Numbers spent stay spent, as without undo.
    const std::int32_t last = project.MediaManager().LastMediaId();
    // Returns the project's media and fonts to the lists taken at Begin; media the edit added that
    // no sequence uses leave with the discarded step.
    step->MoveResources(project, step->Before);
    project.MediaManager().SetLastMediaId(last);
}

void TEditorUndo::RecordInsert(const TScreenSaverProject& project, int index)
{
    if (!FOpen)
        return;
    // The sequence must already sit at INDEX: its copy is the After that redo inserts.
    FOpen->Ops.push_back({TOpKind::Insert, index, -1, nullptr, Snapshot(project, index), nullptr, nullptr});
}

void TEditorUndo::RecordDelete(const TScreenSaverProject& project, int index)
{
    if (!FOpen)
        return;
    // The sequence must still sit at INDEX: its copy is what undo puts back.
    FOpen->Ops.push_back({TOpKind::Delete, index, -1, Snapshot(project, index), nullptr, nullptr, nullptr});
}

void TEditorUndo::RecordMove(int fromIndex, int toIndex)
{
    // A move onto its own place records nothing.
    if (!FOpen || fromIndex == toIndex)
        return;
    FOpen->Ops.push_back({TOpKind::Move, fromIndex, toIndex, nullptr, nullptr, nullptr, nullptr});
}

void TEditorUndo::RecordChange(const TScreenSaverProject& project, int index)
{
    // Out-of-range indexes are ignored, so every Change operation has a Before snapshot.
    if (!FOpen || index < 0 || index >= project.Sequences().Count())
        return;
    FOpen->Ops.push_back({TOpKind::Change, index, -1, Snapshot(project, index), nullptr, nullptr, nullptr});
}

void TEditorUndo::RecordSettings(const TScreenSaverProject& project)
{
    if (!FOpen)
        return;
    // The settings as they are before the change; End adds their state afterwards.
    FOpen->Ops.push_back(
        {TOpKind::Settings, -1, -1, nullptr, nullptr, project.ScreenSaverInfo().CloneAs<TScreenSaverInfo>(), nullptr});
}

void TEditorUndo::RemoveUnused(TScreenSaverProject& project)
{
    // Outside an edit no step could restore them, so the project drops them itself.
    if (!FOpen) {
        project.RemoveUnused();
        return;
    }
    // The target names only what sequences use, so MoveResources moves every unused media and font
    // into the open step; the last media number is kept.
    TResources used;
    const TMediaManager& media = project.MediaManager();
    for (int i = 0; i < media.MediaCount(); ++i)
        if (project.MediaUseCount(media.Media(i)->MediaID) > 0)
            used.MediaIds.push_back(media.Media(i)->MediaID);
    used.LastMediaId = media.LastMediaId();
    const TEmbeddedFontManager& fonts = project.FontManager();
    for (int i = 0; i < fonts.FontCount(); ++i)
        if (project.FontInUse(fonts.Fonts(i)->Name))
            used.Fonts.push_back(fonts.Fonts(i)->Name);
    FOpen->MoveResources(project, used);
}

void TEditorUndo::TakeBaseline(const TScreenSaverProject* project, int selection)
{
    // The old baseline is dropped first, so a selection with no sequence leaves none.
    FBaseline.reset();
    FBaselineIndex = selection;
    if (!project)
        return;
    // A selection out of range, such as -1, stores the index but no snapshot; the resources are
    // recorded all the same.
    if (selection >= 0 && selection < project->Sequences().Count())
        FBaseline = Snapshot(*project, selection);
    FBaselineResources = ResourcesOf(*project);
}

bool TEditorUndo::RecordBaselineChange(TScreenSaverProject& project, int selection)
{
    // Inside an edit, changes belong to the open step.
    if (FDepth > 0)
        return false;
    // With no baseline, another selection, or a sequence of another class at the selection, the
    // current state only becomes the new baseline and no step is recorded.
    if (!FBaseline || FBaselineIndex != selection || selection < 0 || selection >= project.Sequences().Count() ||
        &FBaseline->ClassType() != &project.Sequences().Items(selection)->ClassType()) {
        TakeBaseline(&project, selection);
        return false;
    }
    // Same data: no step, but the resource lists move on so the next step's Before matches the
    // project.
    if (SameData(*FBaseline, *project.Sequences().Items(selection))) {
        FBaselineResources = ResourcesOf(project);
        return false;
    }
    // The baseline snapshot becomes the step's Before, with the baseline's resources, so undo
    // returns to the state last seen.
    auto step = std::make_unique<TStep>();
    step->Ops.push_back(
        {TOpKind::Change, selection, -1, std::move(FBaseline), Snapshot(project, selection), nullptr, nullptr});
    step->SelectionBefore = step->SelectionAfter = selection;
    step->Before = FBaselineResources;
    step->After = ResourcesOf(project);
    FUndo.push_back(std::move(step));
    FRedo.clear();
    TakeBaseline(&project, selection);
    return true;
}

int TEditorUndo::Undo(TScreenSaverProject& project)
{
    return Apply(project, true);
}

int TEditorUndo::Redo(TScreenSaverProject& project)
{
    return Apply(project, false);
}

int TEditorUndo::Apply(TScreenSaverProject& project, bool undo)
{
    auto& from = undo ? FUndo : FRedo;
    auto& to = undo ? FRedo : FUndo;
    // Returns -1 with both stacks untouched when the source is empty or an edit is open.
    if (from.empty() || FDepth > 0)
        return -1;
    std::unique_ptr<TStep> step = std::move(from.back());
    from.pop_back();
    TSequenceList& list = project.Sequences();
    // A change is applied by deleting the sequence at the index and inserting a clone of the
    // snapshot in its place.
    const auto replace = [&](int index, const TSequence& snapshot) {
        list.Delete(index);
        PutSequence(project, index, snapshot);
    };
    if (undo) {
        // Sequences come back before their media are looked at, so that
        // media the step made unused go into the step and those it removed
        // return.
        for (auto op = step->Ops.rbegin(); op != step->Ops.rend(); ++op) {
            // Operations run in reverse, so each is taken back before those it built on; e.g.
            // insert at 2 then move 2 to 0: undo first moves 0 back to 2, then deletes at 2.
            switch (op->Kind) {
            case TOpKind::Insert: list.Delete(op->Index); break;
            case TOpKind::Delete: PutSequence(project, op->Index, *op->Before); break;
            case TOpKind::Move: list.Move(op->To, op->Index); break;
            case TOpKind::Change: replace(op->Index, *op->Before); break;
            // Settings go from the after state back to before; the name follows only if the
            // project still carries the after name.
            case TOpKind::Settings: PutSettings(project, *op->InfoAfter, *op->InfoBefore); break;
            }
        }
        step->MoveResources(project, step->Before);
    } else {
        // Redo replays in recorded order.
        for (TStep::TOp& op : step->Ops) {
            switch (op.Kind) {
            case TOpKind::Insert: PutSequence(project, op.Index, *op.After); break;
            case TOpKind::Delete: list.Delete(op.Index); break;
            case TOpKind::Move: list.Move(op.Index, op.To); break;
            case TOpKind::Change: replace(op.Index, *op.After); break;
            case TOpKind::Settings: PutSettings(project, *op.InfoBefore, *op.InfoAfter); break;
            }
        }
        step->MoveResources(project, step->After);
    }
    // Undo returns the selection from before the step, redo the one after; the baseline is retaken
    // there.
    const int selection = undo ? step->SelectionBefore : step->SelectionAfter;
    to.push_back(std::move(step));
    TakeBaseline(&project, selection);
    return selection;
}

// Extracts every media and font no sequence uses, remembering its index, so the save writes only
// used ones.
TEditorUndo::TSaveGuard::TSaveGuard(TEditorUndo& undo, TScreenSaverProject& project) : FProject(project)
{
    // Nothing can bring back what no step refers to: saving drops it.
    if (!undo.CanUndo() && !undo.CanRedo())
        return;
    TMediaManager& media = project.MediaManager();
    // Walking from the end keeps each stored index equal to the place the item had before anything
    // was removed.
    for (int i = media.MediaCount() - 1; i >= 0; --i)
        if (project.MediaUseCount(media.Media(i)->MediaID) == 0)
            FMedia.emplace_back(i, media.ExtractMedia(i));
    TEmbeddedFontManager& fonts = project.FontManager();
    for (int i = fonts.FontCount() - 1; i >= 0; --i)
        if (!project.FontInUse(fonts.Fonts(i)->Name))
            FFonts.emplace_back(i, fonts.ExtractFont(i));
}

TEditorUndo::TSaveGuard::~TSaveGuard()
{
    // Back in the order they were taken out (lowest place first).
    TMediaManager& media = FProject.MediaManager();
    // FMedia holds the highest index first, so reverse iteration reinserts from the lowest up and
    // each item regains its place; min keeps the index valid if the list shrank during the save.
    for (auto it = FMedia.rbegin(); it != FMedia.rend(); ++it)
        media.InsertMedia(std::min(it->first, media.MediaCount()), std::move(it->second));
    TEmbeddedFontManager& fonts = FProject.FontManager();
    for (auto it = FFonts.rbegin(); it != FFonts.rend(); ++it) {
        int index = -1;
        // A font the save added again for a sequence stays as the save made it.
        if (!fonts.IndexOfFont(it->second->Name, index))
            fonts.InsertFont(std::min(it->first, fonts.FontCount()), std::move(it->second));
    }
}

} // namespace nocteva
