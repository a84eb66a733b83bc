/*
 * Builds the sequence property grid: a frame of rows, each with a caption key, a text value, an
 * editor kind and an optional edit callback, for one screensaver sequence, plus a container that
 * swaps frames as the selection changes. The container picks each frame through a factory keyed by
 * the sequence's class name, falling back to the plain frame, and every frame shares the
 * container's context, which holds the data module and the dialog callbacks. Typed text, pick-list
 * choices and button clicks update a row. PropertiesChanged then writes every row back through
 * ApplyProperties, clamps the sequence, marks the project modified and asks the data module to
 * refresh.
 */
#include "apps/editor/frames/PropertyGrid.h"

#include "apps/editor/choosers/TransitionChooser.h"
#include "apps/editor/dialogs/EditMusicSoundForm.h"
#include "apps/editor/dialogs/EditTextForm.h"
#include "apps/editor/dialogs/EditWebLinkForm.h"
#include "apps/editor/frames/PropertyGridRules.h"
#include "apps/editor/frames/PropertyGridView.h"
#include "apps/editor/frames/TransitionFrames.h"
#include "core/model/ScreenSaverModel.h"
#include "core/platform/Dialogs.h"
#include "core/platform/DrawingSurface.h"
#include "core/platform/Exceptions.h"
#include "core/platform/TextCodec.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/playback/TransitionSequences.h"
#include "core/translation/FormTables.h"
#include "core/translation/GUITranslator.h"
#include "core/translation/MessageRoutines.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <limits>

namespace nocteva {

namespace {

// The last row with KEY (ignoring case), or -1.
int LastRowOf(const std::vector<std::unique_ptr<TProperty>>& rows, std::string_view key)
{
    // Searching backwards means that when a caption key occurs twice, the row added later is the
    // one read.
    for (int i = static_cast<int>(rows.size()) - 1; i >= 0; --i)
        if (SameTextAscii(rows[static_cast<std::size_t>(i)]->CaptionKey, key))
            return i;
    return -1;
}

// The count of open button dialogs while one runs.
class TBusyScope {
public:
    // Raises the counter for the scope's lifetime and lowers it on every exit, including an
    // exception thrown by a row's dialog.
    explicit TBusyScope(int& busy) : FBusy(busy) { ++FBusy; }
    ~TBusyScope() { --FBusy; }
    // Not copyable, since a copy would lower the counter a second time.
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

private:
    int& FBusy;
};

} // namespace

std::string TextPreview(const std::string& text)
{
    // 100 characters, not bytes: a UTF-8 sequence stays whole.
    std::size_t end = 0;
    // Counts lead bytes, those not of the form 10xxxxxx, and stops at the lead byte of the 101st
    // character; e.g. 150 ASCII bytes give end = 100, and text of 100 characters or fewer is kept
    // whole.
    for (int characters = 0; end < text.size(); ++end)
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && ++characters > 100)
            break;
    std::string preview;
    for (std::size_t i = 0; i < end; ++i) {
        // The pair check needs i + 1 < end, so a CR whose LF falls past the cut becomes a blank on
        // its own.
        if (text[i] == '\r' && i + 1 < end && text[i + 1] == '\n')
            continue; // CR LF is one line break
        // A lone CR or LF also becomes a blank, so "a\r\nb" previews as "a b".
        preview += (text[i] == '\r' || text[i] == '\n') ? ' ' : text[i];
    }
    return preview;
}

// Each callback creates its dialog on the stack for a single call, parented to PARENT, so no
// dialog state survives between edits. ChooseFile is not set here.
TPropertyGridDialogs DefaultPropertyGridDialogs(QWidget* parent)
{
    TPropertyGridDialogs dialogs;
    dialogs.EditMusicSound = [parent](TScreenSaverSequence& sequence, int channel) {
        TfrmEditMusicSound dialog(parent);
        return dialog.Execute(sequence, channel);
    };
    dialogs.EditWebLink = [parent](TScreenSaverSequence& sequence) {
        TfrmEditWebLink dialog(parent);
        return dialog.Execute(sequence);
    };
    dialogs.EditText = [parent](std::string& text) {
        TfrmEditText dialog(parent);
        return dialog.Execute(text);
    };
    dialogs.ChooseColor = [parent](std::uint32_t& color) {
        // An invalid colour is what a cancelled dialog returns; COLOR then keeps its old value.
        const QColor chosen = QColorDialog::getColor(PlatformColorToQColor(color), parent);
        if (!chosen.isValid())
            return false;
        color = QColorToPlatformColor(chosen);
        return true;
    };
    dialogs.ChooseFont = [parent](TFontChoice& font) {
        QFont start(QString::fromStdString(font.Name));
        // The starting size is clamped to 2..480, so Points 0 opens at 2 and Points 600 opens at
        // 480.
        start.setPointSize(std::clamp(font.Points, 2, 480));
        start.setBold((font.Style & fsBold) != 0);
        start.setItalic((font.Style & fsItalic) != 0);
        start.setUnderline((font.Style & fsUnderline) != 0);
        start.setStrikeOut((font.Style & fsStrikeOut) != 0);
        bool ok = false;
        // Only scalable fonts are offered.
        const QFont chosen = QFontDialog::getFont(&ok, start, parent, {}, QFontDialog::ScalableFonts);
        if (!ok)
            return false;
        font.Name = chosen.family().toStdString();
        // pointSize() is -1 for a pixel-sized font, and then the old size is kept, so -1 with
        // Points 12 stays 12 before clamping.
        font.Points = std::clamp(chosen.pointSize() > 0 ? chosen.pointSize() : font.Points, 2, 480);
        // Style is rebuilt from these four flags alone, so any other bits of the old Style are
        // dropped.
        font.Style = (chosen.bold() ? fsBold : 0u) | (chosen.italic() ? fsItalic : 0u)
                     | (chosen.underline() ? fsUnderline : 0u) | (chosen.strikeOut() ? fsStrikeOut : 0u);
        return true;
    };
    dialogs.ChooseTransition = [parent](TScreenSaverProject* project, std::unique_ptr<TTransitionSequence>& transition) {
        TfrmTransitionSequence chooser(parent, TransitionPropertyFrames());
        return chooser.Execute(project, transition);
    };
    return dialogs;
}

// ---- the frame

TfraSequencePropertyEditor::TfraSequencePropertyEditor(TPropertyGridContext& context, QWidget* parent)
    : QFrame(parent), FContext(context)
{
    setObjectName(QStringLiteral("fraSequencePropertyEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    treeProperties = new TPropertyTree(this, this);
    layout->addWidget(treeProperties);
    gtFrameTranslator = CreateFormTranslator(this, "TfraSequencePropertyEditor", "gtFrameTranslator");
    gtFrameTranslator->Translate();
}

TfraSequencePropertyEditor::~TfraSequencePropertyEditor()
{
    // The rows go before the tree: close the editor and the tree now, so
    // that nothing they do on the way reaches rows that are gone. A pending
    // text is not committed here: the sequence may be gone already (the
    // container commits it while it is safe).
    FDetached = true;
    treeProperties->CancelEditing();
    delete treeProperties;
    treeProperties = nullptr;
}

TScreenSaverProject* TfraSequencePropertyEditor::Project() const
{
    // Null when no data module is attached.
    return FContext.Data ? FContext.Data->Project() : nullptr;
}

void TfraSequencePropertyEditor::SetSequence(TScreenSaverSequence* sequence)
{
    FSequence = sequence;
    // The rows are rebuilt at once. A null sequence leaves the grid with no rows.
    ReloadProperties();
}

void TfraSequencePropertyEditor::ReloadProperties()
{
    // Closes any open editor without committing, because its row is about to be freed.
    treeProperties->CancelEditing();
    // While FUpdating is set, MayReport is false, so anything the tree reports during the rebuild
    // is ignored.
    FUpdating = true;
    FRows.clear();
    if (FSequence) {
        // The duration is clamped before rows read it, so the grid never shows an out-of-range
        // value.
        ValidateSequence();
        BuildProperties();
        AfterBuildProperties();
    }
    FUpdating = false;
    // The tree's model learns the new row count only after every row exists and FUpdating is
    // cleared.
    treeProperties->PropertyModel()->Reset(PropertyCount());
}

TProperty& TfraSequencePropertyEditor::AddProperty(std::string captionKey, std::string value, bool readOnly,
                                                   TPropertyEditorKind editorKind, TPropertyEditEvent onEdit,
                                                   std::int32_t pickedIndex, std::vector<std::string> pickKeys)
{
    auto row = std::make_unique<TProperty>();
    row->CaptionKey = std::move(captionKey);
    row->Value = std::move(value);
    row->ReadOnly = readOnly;
    row->EditorKind = editorKind;
    row->OnEdit = std::move(onEdit);
    row->PickedIndex = pickedIndex;
    // pickKeys is translated before it is moved from. PickTexts holds the translated texts for
    // display, and PickKeys keeps the keys in the same order.
    row->PickTexts = TranslateTexts(pickKeys);
    row->PickKeys = std::move(pickKeys);
    FRows.push_back(std::move(row));
    // The reference stays valid until ReloadProperties clears FRows, because each row sits behind
    // a unique_ptr and keeps its address when the vector grows.
    return *FRows.back();
}

TProperty& TfraSequencePropertyEditor::AddWholeNumberProperty(std::string captionKey, std::string value)
{
    TProperty& row = AddProperty(std::move(captionKey), std::move(value));
    // treePropertiesNewText accepts only whole-number text for such a row.
    row.WholeNumber = true;
    return row;
}

const std::string& TfraSequencePropertyEditor::RetrieveProperty(std::string_view captionKey) const
{
    // Throws when no row has the key, so a key that BuildProperties never added is reported
    // instead of being read as empty.
    const int row = LastRowOf(FRows, captionKey);
    if (row < 0)
        throw Exception("TfraSequencePropertyEditor.RetrieveProperty : property " + std::string(captionKey)
                        + " not found");
    return FRows[static_cast<std::size_t>(row)]->Value;
}

std::int32_t TfraSequencePropertyEditor::RetrievePickedIndex(std::string_view captionKey) const
{
    const int row = LastRowOf(FRows, captionKey);
    if (row < 0)
        throw Exception("TfraSequencePropertyEditor.RetrievePickedIndex : property " + std::string(captionKey)
                        + " not found");
    return FRows[static_cast<std::size_t>(row)]->PickedIndex;
}

TProperty* TfraSequencePropertyEditor::FindProperty(std::string_view captionKey)
{
    // Returns the first match, whereas RetrieveProperty and RetrievePickedIndex read the last one.
    for (const auto& row : FRows)
        if (SameTextAscii(row->CaptionKey, captionKey))
            return row.get();
    return nullptr;
}

// ---- the rows every sequence has

void TfraSequencePropertyEditor::BuildProperties()
{
    // Name and duration are typed directly into their rows, the duration as whole tenths. The
    // audio and web-link rows show descriptions, and their buttons open dialogs that change the
    // sequence itself.
    TScreenSaverSequence& s = *FSequence;
    AddProperty("propName", s.Name());
    AddWholeNumberProperty("propDuration", std::to_string(s.DurationTenths()));
    // Both audio rows share EditAudioChannel and differ only in the channel passed.
    AddProperty("propAudioChannel1", s.MusicDescription(), false, ekButton,
                [this](TProperty& sender, bool& changed) {
                    EditAudioChannel(sender, changed, TfrmEditMusicSound::MusicChannel);
                });
    AddProperty("propAudioChannel2", s.SoundDescription(), false, ekButton,
                [this](TProperty& sender, bool& changed) {
                    EditAudioChannel(sender, changed, TfrmEditMusicSound::SoundChannel);
                });
    AddProperty("propWeblink", s.WebLinkDescription(), false, ekButton,
                [this](TProperty& sender, bool& changed) { EditWebLink(sender, changed); });
}

void TfraSequencePropertyEditor::ApplyProperties()
{
    FSequence->SetName(RetrieveProperty("propName"));
    // The row shows whole tenths: a row left as it was keeps the duration to
    // the millisecond (an edit of another row must not cut it). The row
    // takes whole numbers only.
    const std::string tenths = RetrieveProperty("propDuration");
    if (tenths != std::to_string(FSequence->DurationTenths()))
        FSequence->SetDuration(ClampedTo(DurationOfText(tenths), std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max()));
}

void TfraSequencePropertyEditor::ValidateSequence()
{
    // A negative duration becomes 0, and one above MaxSequenceDuration becomes
    // MaxSequenceDuration.
    FSequence->SetDuration(ClampedTo(FSequence->Duration(), 0, MaxSequenceDuration));
}

void TfraSequencePropertyEditor::EditAudioChannel(TProperty& sender, bool& changed, int channel)
{
    // A missing callback or a cancelled dialog leaves CHANGED false and the row untouched.
    if (!Dialogs().EditMusicSound || !Dialogs().EditMusicSound(*FSequence, channel))
        return;
    changed = true;
    // The dialog has already changed the sequence, so the row only reloads the description of the
    // edited channel.
    sender.Value = channel == TfrmEditMusicSound::MusicChannel ? FSequence->MusicDescription()
                                                                : FSequence->SoundDescription();
}

void TfraSequencePropertyEditor::EditWebLink(TProperty& sender, bool& changed)
{
    if (!Dialogs().EditWebLink || !Dialogs().EditWebLink(*FSequence))
        return;
    changed = true;
    sender.Value = FSequence->WebLinkDescription();
}

// ---- rows for the kinds' frames

TProperty& TfraSequencePropertyEditor::AddColorProperty(std::string captionKey, std::function<std::uint32_t()> get,
                                                        std::function<void(std::uint32_t)> set)
{
    // The row text is taken once, when the row is built; a colour changed elsewhere appears only
    // after a reload.
    std::string value = ColorText(get());
    return AddProperty(std::move(captionKey), std::move(value), false, ekButton,
                       [this, get = std::move(get), set = std::move(set)](TProperty& sender, bool& changed) {
                           // get() is read on each click, so the dialog starts from the current
                           // colour rather than the one captured at build time.
                           std::uint32_t color = get();
                           if (!Dialogs().ChooseColor || !Dialogs().ChooseColor(color))
                               return;
                           set(color);
                           sender.Value = ColorText(color);
                           changed = true;
                       });
}

TProperty& TfraSequencePropertyEditor::AddFontProperty(std::string captionKey, std::function<TFontChoice()> get,
                                                       std::function<void(const TFontChoice&)> set)
{
    // get() is called twice here, once for the name and once for the size.
    std::string value = FontText(get().Name, get().Points);
    return AddProperty(std::move(captionKey), std::move(value), false, ekButton,
                       [this, get = std::move(get), set = std::move(set)](TProperty& sender, bool& changed) {
                           TFontChoice chosen = get();
                           if (!Dialogs().ChooseFont || !Dialogs().ChooseFont(chosen))
                               return;
                           // The size is clamped again after the dialog because the ChooseFont
                           // callback in the context can be replaced and need not keep to 2..480.
                           chosen.Points = std::clamp(chosen.Points, 2, 480);
                           set(chosen);
                           sender.Value = FontText(chosen.Name, chosen.Points);
                           changed = true;
                       });
}

TProperty& TfraSequencePropertyEditor::AddFileProperty(std::string captionKey, TEditorFileDialog dialog,
                                                       std::function<std::string()> get,
                                                       std::function<void(const std::string&)> set)
{
    std::string value = get();
    return AddProperty(
        std::move(captionKey), std::move(value), false, ekButton,
        [this, dialog, get = std::move(get), set = std::move(set)](TProperty& sender, bool& changed) {
            // An empty name, from a missing callback or from ChooseFile itself, leaves the row and
            // the sequence as they are.
            const std::string file = Dialogs().ChooseFile ? Dialogs().ChooseFile(dialog, get()) : std::string();
            if (file.empty())
                return;
            set(file);
            // The row shows get() after set rather than the chosen name, so it matches whatever
            // the setter actually stored.
            sender.Value = get();
            changed = true;
        });
}

TProperty& TfraSequencePropertyEditor::AddTextDialogProperty(std::string captionKey, std::function<std::string()> get,
                                                             std::function<void(const std::string&)> set)
{
    // The row shows only a flat preview of at most 100 characters; the full text is read through
    // get() on each click.
    std::string value = TextPreview(get());
    return AddProperty(std::move(captionKey), std::move(value), false, ekButton,
                       [this, get = std::move(get), set = std::move(set)](TProperty& sender, bool& changed) {
                           std::string text = get();
                           if (!Dialogs().EditText || !Dialogs().EditText(text))
                               return;
                           set(text);
                           sender.Value = TextPreview(text);
                           changed = true;
                       });
}

// ---- texts

std::string TfraSequencePropertyEditor::CellText(int row, int column) const
{
    // Column 0 shows the caption, and any other column shows the value.
    const TProperty& p = PropertyAt(row);
    if (column == 0)
        return PropertyCaptionText(p.CaptionKey, p.ReadOnly);
    if (p.EditorKind != ekPickList)
        return p.Value;
    // A negative index shows the "nothing selected" text; an index past the pick list shows an
    // empty cell.
    if (p.PickedIndex < 0)
        return NothingSelectedText();
    return p.PickedIndex < static_cast<std::int32_t>(p.PickTexts.size())
               ? p.PickTexts[static_cast<std::size_t>(p.PickedIndex)]
               : std::string();
}

std::string TfraSequencePropertyEditor::HintText(int row, int column) const
{
    // The caption's hint is its plain translation; a value cell's hint repeats its cell text.
    return column == 0 ? TranslateText(PropertyAt(row).CaptionKey) : CellText(row, column);
}

// ---- edits

bool TfraSequencePropertyEditor::MayReport() const
{
    // A frame being replaced still reports an edit of the selected sequence
    // (a button dialog that was open meanwhile), never one of a sequence
    // that may be gone.
    return FSequence && !FUpdating && FContext.Data
           && (!FDetached || FSequence == FContext.Data->CurrentSequence());
}

void TfraSequencePropertyEditor::treePropertiesNewText(int row, const std::string& text)
{
    // Stale row numbers and reports that MayReport refuses are ignored.
    if (!MayReport() || row < 0 || row >= PropertyCount())
        return;
    TProperty& p = PropertyAt(row);
    // Unchanged text is not an edit: nothing is applied and the project is not marked modified.
    if (p.ReadOnly || p.Value == text)
        return;
    std::int32_t number = 0;
    if (p.WholeNumber && !IsWholeNumberText(text, number)) {
        // Refused: the row keeps its value instead of one made up for it.
        // The box comes once the editor has closed, so that it cannot hand
        // the text in a second time.
        QTimer::singleShot(0, qApp, [message = FormatText("msgWholeNumberExpected", {text, TranslateText(p.CaptionKey)})] {
            ApplicationMessageBox(message, TranslateText("msgTitleError"), mbOK | mbIconWarning);
        });
        return;
    }
    // The accepted text replaces the row's value before every row is written back.
    p.Value = text;
    PropertiesChanged();
}

void TfraSequencePropertyEditor::PickListClosed(int row, int index)
{
    if (!MayReport() || row < 0 || row >= PropertyCount())
        return;
    TProperty& p = PropertyAt(row);
    // Choosing the entry already picked changes nothing.
    if (p.ReadOnly || index == p.PickedIndex)
        return;
    p.PickedIndex = index;
    PropertiesChanged();
}

void TfraSequencePropertyEditor::ButtonClicked(int row)
{
    // A click while Busy() holds is dropped, so a row cannot open a second dialog over one that is
    // still open.
    if (Busy() || row < 0 || row >= PropertyCount())
        return;
    TProperty& p = PropertyAt(row);
    if (p.ReadOnly || !p.OnEdit || !FSequence)
        return;
    bool changed = false;
    // An exception from a row's dialog or setter is shown in an error box; by then the scope has
    // lowered the count, and nothing is applied.
    try {
        const TBusyScope busy(FBusy);
        p.OnEdit(p, changed);
    } catch (const std::exception& e) {
        ApplicationMessageBox(e.what(), ApplicationTitle(), mbOK | mbIconError);
        return;
    }
    if (!changed)
        return;
    // If the tree's open editor belongs to this row, it is made to show the new value.
    if (auto* link = dynamic_cast<TButtonEditLink*>(treeProperties->Editor()); link && link->RowIndex == row)
        link->ShowValue();
    // Checked only after the dialog, because the frame may have been detached while the dialog
    // ran.
    if (MayReport())
        PropertiesChanged();
}

void TfraSequencePropertyEditor::PropertiesChanged()
{
    if (!FSequence)
        return;
    // Every row is written back, not only the edited one, and the sequence is clamped afterwards
    // because a typed duration may be out of range.
    ApplyProperties();
    ValidateSequence();
    if (TdatEditor* dataModule = FContext.Data) {
        dataModule->MarkModified();
        // The grid is rebuilt once the edit that reported this is over.
        dataModule->PostPropertyGridRefresh();
        dataModule->RefreshSequenceEditor();
        dataModule->RefreshSequenceList();
    }
}

void TfraSequencePropertyEditor::EndEditing()
{
    // Skipped while a button dialog is open, because that dialog's row must stay as it is until
    // the dialog returns.
    if (!Busy())
        treeProperties->EndEditing();
}

void TfraSequencePropertyEditor::CancelEditing()
{
    if (!Busy())
        treeProperties->CancelEditing();
}

// ---- the container

TfraSequencePropertyEditorContainer::TfraSequencePropertyEditorContainer(QWidget* parent)
    : QFrame(parent), FFactories(SequencePropertyEditorKinds())
{
    setObjectName(QStringLiteral("fraSeqPropertyEditorContainer"));
    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FContext.Dialogs = DefaultPropertyGridDialogs(this);
    // The lambda reads FContext.Data on each call, so the data module attached at that moment
    // chooses the file; with none attached the result is empty.
    FContext.Dialogs.ChooseFile = [this](TEditorFileDialog dialog, const std::string& suggested) {
        return FContext.Data ? FContext.Data->ChooseFile(dialog, suggested) : std::string();
    };
}

TfraSequencePropertyEditorContainer::~TfraSequencePropertyEditorContainer()
{
    // The frames (the current one and replaced ones not yet freed) use the
    // context: they go first.
    FFrame = nullptr;
    // The frames must go in this body because they hold a reference to FContext, a member
    // destroyed before QObject deletes its children. Direct children also include frames removed
    // by Rebuild whose deleteLater has not yet run.
    qDeleteAll(findChildren<TfraSequencePropertyEditor*>(Qt::FindDirectChildrenOnly));
}

void TfraSequencePropertyEditorContainer::SetDataModule(TdatEditor* dataModule)
{
    // Only stored. Frames already built see the new data module through the shared context.
    FContext.Data = dataModule;
}

void TfraSequencePropertyEditorContainer::SetPropertyEditorFactory(const std::string& className,
                                                                   TPropertyEditorFactory factory)
{
    // An empty factory removes the entry, so sequences of that class fall back to the plain frame.
    if (factory)
        FFactories[className] = std::move(factory);
    else
        FFactories.erase(className);
}

void TfraSequencePropertyEditorContainer::EndEditing()
{
    if (FFrame)
        FFrame->EndEditing();
}

void TfraSequencePropertyEditorContainer::Rebuild()
{
    // Without a data module there is no current sequence: the old frame is removed and nothing
    // replaces it.
    TSequence* current = FContext.Data ? FContext.Data->CurrentSequence() : nullptr;
    if (TfraSequencePropertyEditor* old = FFrame) {
        FFrame = nullptr;
        // A pending text is committed while its sequence is certainly alive:
        // it is still the selected one. Otherwise it may be gone (deleted,
        // another project) and the text is dropped.
        if (!old->Busy()) {
            if (old->Sequence() != nullptr && old->Sequence() == current)
                old->EndEditing();
            else
                old->CancelEditing();
        }
        old->Detach();
        old->hide();
        FLayout->removeWidget(old);
        // Later: the rebuild may come from inside the old frame's own events
        // (a dialog of one of its rows).
        old->deleteLater();
    }
    // Only screensaver sequences get a frame; any other kind of sequence leaves the container
    // empty.
    auto* sequence = dynamic_cast<TScreenSaverSequence*>(current);
    if (!sequence)
        return;
    const auto kind = FFactories.find(sequence->ClassName());
    // The factory is found by exact class name; when none matches, the plain frame shows only the
    // rows every sequence has.
    FFrame = kind != FFactories.end() ? kind->second(FContext, this) : new TfraSequencePropertyEditor(FContext, this);
    FLayout->addWidget(FFrame);
    // The rows are built once the frame is in the layout and are shown afterwards.
    FFrame->SetSequence(sequence);
    FFrame->show();
}

} // namespace nocteva
