#pragma once
// The transition chooser: a list of the transition kinds (and "none") with
// the chosen kind's caption, description and property frame. Switching kinds
// keeps the duration and the two audio channels; every other option starts
// from the new kind's defaults.

#include "apps/shared/ScreenSaverBaseForms.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QSplitter;
class QTreeWidget;

namespace nocteva {

class TReflectiveClass;
class TScreenSaverProject;
class TTransitionSequence;
class TfraObjectProperties;

// Makes the property frame of one transition kind inside PARENT.
using TTransitionFrameFactory = std::function<TfraObjectProperties*(QWidget* parent)>;
// The property frames by transition class name ("TShutterBlendSequence");
// a kind without one shows no options.
using TTransitionFrameFactories = std::map<std::string, TTransitionFrameFactory>;

// One row of the list: a transition kind (null: no transition) and its frame.
struct TTransitionInfo {
    const TReflectiveClass* TransitionClass = nullptr;
    TTransitionFrameFactory PropertiesFrameClass;
};

class TfrmTransitionSequence : public TfrmScreenSaverBaseModal {
public:
    explicit TfrmTransitionSequence(QWidget* parent = nullptr, const TTransitionFrameFactories& frames = {});
    ~TfrmTransitionSequence() override;

    // Shows TRANSITION (null: none) for PROJECT and hands back the working
    // transition, which may have been replaced or removed; on OK the frame's
    // values are stored into it and the project is marked modified. After
    // Cancel the object handed back is not stored into. True on OK.
    bool Execute(TScreenSaverProject* Project, std::unique_ptr<TTransitionSequence>& Transition);

    // The row shown for TRANSITION's class, 0 for none or an unlisted class.
    int RowOf(const TTransitionSequence* Transition) const;
    // Makes ROW current (as a click on it does).
    void SelectRow(int Row);
    int SelectedRow() const;

    const std::vector<TTransitionInfo>& Entries() const { return FEntries; }
    TTransitionSequence* WorkingTransition() const { return FTransition.get(); }
    TfraObjectProperties* PropertiesFrame() const { return FPropertiesFrame; }

    QTreeWidget* treeTransitions;
    QSplitter* Splitter1;
    QWidget* pnlTransitionDesc;
    QLabel* lblTitle;
    QPlainTextEdit* txtDescription;
    QWidget* pnlTransitionProperties;

    // OK stores the frame's values first; invalid values keep the dialog open.
    void accept() override;

private:
    void treeTransitionsFocusChanged(int Row);

    std::vector<TTransitionInfo> FEntries;
    TScreenSaverProject* FProject = nullptr;
    std::unique_ptr<TTransitionSequence> FTransition;
    TfraObjectProperties* FPropertiesFrame = nullptr;
};

} // namespace nocteva
