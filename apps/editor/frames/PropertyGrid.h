#pragma once
// The property grid: the properties of the selected sequence as a list of
// rows ("Property" / "Value") edited in place by typing, by a pick list or
// through a dialog behind a "..." button.
//
// The grid never edits the sequence while the user types. Each row holds its
// value as text; after every committed change the frame writes all rows back
// to the sequence, brings the sequence's values into range and asks the data
// module to rebuild the grid once the current event is over, so that the
// grid always shows the values as stored.
//
// One frame class per sequence kind decides which rows exist, how their
// texts are written back and which ranges hold: it derives from
// TfraSequencePropertyEditor, overrides the four virtual steps (calling the
// inherited one first) and is listed for its class in
// SequencePropertyEditorKinds(). Kinds without a frame of their own get the
// base frame with the rows every sequence has.

#include "apps/editor/EditorData.h"

#include <QFrame>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QVBoxLayout;

namespace nocteva {

class TGUITranslator;
class TPropertyTree;
class TScreenSaverProject;
class TScreenSaverSequence;
class TTransitionSequence;
class TfraSequencePropertyEditor;

enum TPropertyEditorKind : int { ekText = 0, ekPickList = 1, ekButton = 2 };

struct TProperty;

// A button row's dialog: opens it, stores what was confirmed in the sequence
// and the row's Value, and sets CHANGED when the dialog was confirmed.
using TPropertyEditEvent = std::function<void(TProperty& sender, bool& changed)>;

// One row of the grid.
struct TProperty {
    std::string CaptionKey; // translation key of the caption; the row's name
    std::string Value;      // the value as text (text and button rows)
    std::vector<std::string> PickKeys;  // the choices of a pick list, as keys
    std::vector<std::string> PickTexts; // their texts, translated once
    bool ReadOnly = false;
    std::int32_t PickedIndex = -1; // -1: nothing chosen
    TPropertyEditorKind EditorKind = ekText;
    TPropertyEditEvent OnEdit;
    // A text row that takes whole numbers only: other texts are refused.
    bool WholeNumber = false;
};

// A font as the font dialog edits it.
struct TFontChoice {
    std::string Name;
    std::int32_t Points = 10;
    std::uint32_t Style = 0; // fsBold, fsItalic, fsUnderline, fsStrikeOut
};

// The dialogs the grid's button rows open. The container sets the real ones;
// tests answer in their place. Each returns whether the user confirmed.
struct TPropertyGridDialogs {
    // The music and sound dialog for a channel (TfrmEditMusicSound's
    // MusicChannel or SoundChannel); it stores into the sequence on OK.
    std::function<bool(TScreenSaverSequence& sequence, int channel)> EditMusicSound;
    // The web link dialog; it stores title and address on OK.
    std::function<bool(TScreenSaverSequence& sequence)> EditWebLink;
    // The text dialog: TEXT is edited in place on OK.
    std::function<bool(std::string& text)> EditText;
    // The desktop's colour dialog with COLOR (0x00BBGGRR), changed on OK.
    std::function<bool(std::uint32_t& color)> ChooseColor;
    // The desktop's font dialog, sizes 2 to 480 points.
    std::function<bool(TFontChoice& font)> ChooseFont;
    // A file through the editor's file dialogs; empty when cancelled.
    std::function<std::string(TEditorFileDialog dialog, const std::string& suggested)> ChooseFile;
    // The transition chooser with the project and a working copy of the
    // current transition (null: none); on OK TRANSITION holds the choice
    // (null: no transition).
    std::function<bool(TScreenSaverProject* project, std::unique_ptr<TTransitionSequence>& transition)>
        ChooseTransition;
};

// The real dialogs, shown over PARENT. Files are left to the container,
// which asks its data module's file dialogs.
TPropertyGridDialogs DefaultPropertyGridDialogs(QWidget* parent);

// What every property frame works with: the data module (for the change
// protocol, the project and the file dialogs) and the dialogs.
struct TPropertyGridContext {
    TdatEditor* Data = nullptr;
    TPropertyGridDialogs Dialogs;
};

class TfraSequencePropertyEditor : public QFrame {
public:
    explicit TfraSequencePropertyEditor(TPropertyGridContext& context, QWidget* parent = nullptr);
    ~TfraSequencePropertyEditor() override;

    // Shows SEQUENCE (not owned): its values are brought into range and the
    // rows built from them.
    void SetSequence(TScreenSaverSequence* sequence);
    TScreenSaverSequence* Sequence() const { return FSequence; }

    // Appends a row; the texts of PICKKEYS are looked up once, here.
    TProperty& AddProperty(std::string captionKey, std::string value, bool readOnly = false,
                           TPropertyEditorKind editorKind = ekText, TPropertyEditEvent onEdit = {},
                           std::int32_t pickedIndex = -1, std::vector<std::string> pickKeys = {});
    // A text row for a whole number: what is typed must be one.
    TProperty& AddWholeNumberProperty(std::string captionKey, std::string value);
    // The Value / PickedIndex of the row with that key (ignoring case; the
    // last of several). A missing row is a fault of the frame: Exception.
    const std::string& RetrieveProperty(std::string_view captionKey) const;
    std::int32_t RetrievePickedIndex(std::string_view captionKey) const;
    // The first row with that key (ignoring case), or none.
    TProperty* FindProperty(std::string_view captionKey);
    int PropertyCount() const { return static_cast<int>(FRows.size()); }
    TProperty& PropertyAt(int index) { return *FRows.at(static_cast<std::size_t>(index)); }
    const TProperty& PropertyAt(int index) const { return *FRows.at(static_cast<std::size_t>(index)); }
    // True while the rows are being rebuilt.
    bool Updating() const { return FUpdating; }

    // After every committed edit: rows → sequence, ranges, then the data
    // module marks the project modified, rebuilds the visual editor and
    // the list now and the grid once the current event is over.
    void PropertiesChanged();

    // The texts of a cell and its hint.
    std::string CellText(int row, int column) const;
    std::string HintText(int row, int column) const;
    // A text editor committed TEXT in column 1 of ROW: only a changed text
    // changes the sequence.
    void treePropertiesNewText(int row, const std::string& text);
    // The pick list of ROW closed with INDEX chosen.
    void PickListClosed(int row, int index);
    // The "..." button of ROW: its dialog, and on a change the protocol.
    void ButtonClicked(int row);

    // Commits an edit in progress / drops it.
    void EndEditing();
    void CancelEditing();
    // True while a button row's dialog is open.
    bool Busy() const { return FBusy > 0; }
    // The container is replacing this frame: changes are only reported
    // while its sequence is still the selected one.
    void Detach() { FDetached = true; }

    TPropertyTree* treeProperties;
    TGUITranslator* gtFrameTranslator;

protected:
    // The rows of the sequence; kinds add theirs after the inherited ones.
    virtual void BuildProperties();
    // Rows' texts and picked indices → the sequence.
    virtual void ApplyProperties();
    virtual void AfterBuildProperties() {}
    // The sequence's values into their ranges.
    virtual void ValidateSequence();

    void ReloadProperties();

    TdatEditor* DataModule() const { return FContext.Data; }
    TScreenSaverProject* Project() const;
    const TPropertyGridDialogs& Dialogs() const { return FContext.Dialogs; }

    // Button rows for the kinds' frames: the value read by GET and shown as
    // text, the dialog's choice stored by SET when confirmed.
    TProperty& AddColorProperty(std::string captionKey, std::function<std::uint32_t()> get,
                                std::function<void(std::uint32_t)> set);
    TProperty& AddFontProperty(std::string captionKey, std::function<TFontChoice()> get,
                               std::function<void(const TFontChoice&)> set);
    TProperty& AddFileProperty(std::string captionKey, TEditorFileDialog dialog, std::function<std::string()> get,
                               std::function<void(const std::string&)> set);
    // The text dialog for the whole text; the row shows its first 100
    // characters with line breaks as blanks.
    TProperty& AddTextDialogProperty(std::string captionKey, std::function<std::string()> get,
                                     std::function<void(const std::string&)> set);

private:
    void EditAudioChannel(TProperty& sender, bool& changed, int channel);
    void EditWebLink(TProperty& sender, bool& changed);
    bool MayReport() const;

    TPropertyGridContext& FContext;
    std::vector<std::unique_ptr<TProperty>> FRows;
    TScreenSaverSequence* FSequence = nullptr;
    bool FUpdating = false;
    bool FDetached = false;
    int FBusy = 0;
};

// The first 100 characters of a text with its line breaks as blanks.
std::string TextPreview(const std::string& text);

// Makes the property frame of one sequence kind.
using TPropertyEditorFactory =
    std::function<TfraSequencePropertyEditor*(TPropertyGridContext& context, QWidget* parent)>;

// The kinds' own frames by exact class name ("TSlideSequence"); a class not
// listed gets TfraSequencePropertyEditor. Defined with the kinds' frames
// (SequencePropertyFrames.cpp).
const std::map<std::string, TPropertyEditorFactory>& SequencePropertyEditorKinds();

// The place of the grid in the main window: holds at most one property frame
// and replaces it whenever the selection or the project changes.
class TfraSequencePropertyEditorContainer : public QFrame {
public:
    explicit TfraSequencePropertyEditorContainer(QWidget* parent = nullptr);
    ~TfraSequencePropertyEditorContainer() override;

    // The data module whose current sequence is shown (not owned).
    void SetDataModule(TdatEditor* data);
    TdatEditor* DataModule() const { return FContext.Data; }

    TPropertyGridDialogs& Dialogs() { return FContext.Dialogs; }
    // Another frame class for one sequence class (tests, later kinds).
    void SetPropertyEditorFactory(const std::string& className, TPropertyEditorFactory factory);

    // Frees the current frame and builds the one for the data module's
    // current sequence (RefreshPropertyGrid).
    void Rebuild();
    void Refresh() { Rebuild(); }
    // Commits an edit in progress in the grid.
    void EndEditing();

    TfraSequencePropertyEditor* PropertyEditor() const { return FFrame; }

private:
    TPropertyGridContext FContext;
    std::map<std::string, TPropertyEditorFactory> FFactories;
    QVBoxLayout* FLayout;
    TfraSequencePropertyEditor* FFrame = nullptr; // a Qt child
};

} // namespace nocteva
