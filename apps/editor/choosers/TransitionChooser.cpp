/*
 * A modal dialog lists a no-transition row and four transition classes, showing a title, a
 * description and an optional property frame for the selected one. Each row holds a class and a
 * frame factory, looked up by class name among the factories supplied. Execute takes over the
 * caller's transition, selects its row and runs the dialog; changing rows rebuilds the frame and
 * replaces the working transition when its class differs, and OK first has the frame store its
 * values into it. The transition, possibly replaced or null, goes back to the caller whatever the
 * result, which tells whether to use it.
 */
#include "apps/editor/choosers/TransitionChooser.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "apps/shared/ObjectPropertiesFrame.h"
#include "core/model/ScreenSaverModel.h"
#include "core/playback/TransitionSequences.h"
#include "core/translation/GUITranslator.h"
#include "core/translation/MessageRoutines.h"

namespace nocteva {

namespace {

// When FRAMES has no factory under the class name, the factory stays empty and the row shows no
// property frame.
TTransitionInfo Entry(const TReflectiveClass& cls, const TTransitionFrameFactories& frames)
{
    const auto frame = frames.find(cls.ClassName());
    return TTransitionInfo{&cls, frame != frames.end() ? frame->second : TTransitionFrameFactory{}};
}

} // namespace

TfrmTransitionSequence::TfrmTransitionSequence(QWidget* parent, const TTransitionFrameFactories& frames)
    : TfrmScreenSaverBaseModal(parent, "TfrmTransitionSequence")
{
    setObjectName(QStringLiteral("frmTransitionSequence"));
    // Row 0 has no class and stands for no transition; RowOf and the row handler rely on that.
    FEntries.push_back(TTransitionInfo{});
    FEntries.push_back(Entry(TAlphaBlendSequence::StaticClass(), frames));
    FEntries.push_back(Entry(TShutterBlendSequence::StaticClass(), frames));
    FEntries.push_back(Entry(TTileBlendSequence::StaticClass(), frames));
    FEntries.push_back(Entry(TScrollTransitionSequence::StaticClass(), frames));

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);

    treeTransitions = new QTreeWidget(Splitter1);
    treeTransitions->setObjectName(QStringLiteral("treeTransitions"));
    treeTransitions->setColumnCount(1);
    treeTransitions->setRootIsDecorated(false);
    treeTransitions->setSelectionMode(QAbstractItemView::SingleSelection);
    treeTransitions->header()->setStretchLastSection(true);
    treeTransitions->setMinimumWidth(93);
    // Rows are created in FEntries order, so a tree row's index is its FEntries index.
    for (std::size_t row = 0; row < FEntries.size(); ++row) {
        const TReflectiveClass* cls = FEntries[row].TransitionClass;
        const std::string text =
            cls ? TransitionCaption(*cls) : "< " + TranslateText("capNoTransition") + " >";
        new QTreeWidgetItem(treeTransitions, QStringList{QString::fromStdString(text)});
    }

    auto* right = new QWidget(Splitter1);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    pnlTransitionDesc = new QWidget(right);
    pnlTransitionDesc->setObjectName(QStringLiteral("pnlTransitionDesc"));
    auto* descLayout = new QVBoxLayout(pnlTransitionDesc);
    lblTitle = new QLabel(pnlTransitionDesc);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    txtDescription = new QPlainTextEdit(pnlTransitionDesc);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    txtDescription->setReadOnly(true);
    txtDescription->setFixedHeight(60);
    QPalette face = txtDescription->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    txtDescription->setPalette(face);
    descLayout->addWidget(lblTitle);
    descLayout->addWidget(txtDescription);
    pnlTransitionProperties = new QWidget(right);
    pnlTransitionProperties->setObjectName(QStringLiteral("pnlTransitionProperties"));
    auto* propertiesLayout = new QVBoxLayout(pnlTransitionProperties);
    propertiesLayout->setContentsMargins(4, 0, 4, 0);
    rightLayout->addWidget(pnlTransitionDesc);
    rightLayout->addWidget(pnlTransitionProperties, 1);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({130, 434});
    ClientLayout()->addWidget(Splitter1, 1);

    // A null current item is ignored.
    connect(treeTransitions, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            treeTransitionsFocusChanged(treeTransitions->indexOfTopLevelItem(item));
    });
    resize(564, 480);
    gtFormTranslator->Translate();
}

TfrmTransitionSequence::~TfrmTransitionSequence() = default;

int TfrmTransitionSequence::RowOf(const TTransitionSequence* Transition) const
{
    // Matching is by exact class, starting past row 0; a null transition or an unlisted class
    // gives row 0.
    if (Transition)
        for (std::size_t row = 1; row < FEntries.size(); ++row)
            if (FEntries[row].TransitionClass == &Transition->ClassType())
                return static_cast<int>(row);
    return 0;
}

void TfrmTransitionSequence::SelectRow(int Row)
{
    if (Row < 0 || Row >= treeTransitions->topLevelItemCount())
        return;
    QTreeWidgetItem* item = treeTransitions->topLevelItem(Row);
    // setCurrentItem signals no change when the item is already current, so the handler is called
    // directly.
    if (treeTransitions->currentItem() == item)
        treeTransitionsFocusChanged(Row); // a fresh Execute shows the row anew
    else
        treeTransitions->setCurrentItem(item);
}

int TfrmTransitionSequence::SelectedRow() const
{
    return treeTransitions->currentItem() ? treeTransitions->indexOfTopLevelItem(treeTransitions->currentItem()) : -1;
}

void TfrmTransitionSequence::treeTransitionsFocusChanged(int Row)
{
    if (Row < 0 || Row >= static_cast<int>(FEntries.size()))
        return;
    // The frame of the previous row is destroyed before any new one is made.
    delete FPropertiesFrame;
    FPropertiesFrame = nullptr;

    const TTransitionInfo& info = FEntries[static_cast<std::size_t>(Row)];
    if (info.TransitionClass) {
        lblTitle->setText(QString::fromStdString(TransitionCaption(*info.TransitionClass)));
        txtDescription->setPlainText(QString::fromStdString(TransitionDescription(*info.TransitionClass)));
        if (info.PropertiesFrameClass) {
            FPropertiesFrame = info.PropertiesFrameClass(pnlTransitionProperties);
            if (FPropertiesFrame)
                pnlTransitionProperties->layout()->addWidget(FPropertiesFrame);
        }
    } else {
        lblTitle->setText(QString::fromStdString(TranslateText("txtNoTransitionSelected")));
        txtDescription->setPlainText(QString::fromStdString(TranslateText("txtNoTransitionSelectedDesc")));
    }

    // Another kind keeps the duration and the audio channels of the last one.
    std::int32_t duration = -1, musicMediaID = 0, soundMediaID = 0;
    // E.g. switching from a 2000 ms alpha blend to shutter blend saves 2000 and both media
    // numbers, drops the old object, and the new one gets them; the no-transition row drops it and
    // the saved values go unused.
    if (FTransition && (!info.TransitionClass || &FTransition->ClassType() != info.TransitionClass)) {
        duration = FTransition->Duration();
        musicMediaID = FTransition->MusicMediaID;
        soundMediaID = FTransition->SoundMediaID;
        FTransition.reset();
    }
    // A transition already of the row's class is kept as it is, with all its settings.
    if (!FTransition && info.TransitionClass) {
        std::unique_ptr<TReflectivePersistent> made = info.TransitionClass->Create();
        // Create yields the base persistent type; the cast relies on each listed class being a
        // transition sequence.
        FTransition.reset(static_cast<TTransitionSequence*>(made.release()));
        FTransition->SetProject(FProject);
        // Duration stays -1 when nothing was replaced, so a first transition keeps its defaults.
        if (duration >= 0) {
            FTransition->SetDuration(duration);
            FTransition->MusicMediaID = musicMediaID;
            FTransition->SoundMediaID = soundMediaID;
        }
    }
    if (FTransition && FPropertiesFrame)
        FPropertiesFrame->SetObject(FTransition.get());
}

void TfrmTransitionSequence::accept()
{
    // When the frame rejects its values the dialog stays open.
    if (FTransition && FPropertiesFrame && !FPropertiesFrame->StoreObject(*FTransition))
        return;
    TfrmScreenSaverBaseModal::accept();
}

bool TfrmTransitionSequence::Execute(TScreenSaverProject* Project, std::unique_ptr<TTransitionSequence>& Transition)
{
    FProject = Project;
    // The dialog owns the transition while it runs; the caller's pointer is empty until it is
    // handed back.
    FTransition = std::move(Transition);
    SelectRow(RowOf(FTransition.get()));
    const bool ok = exec() == Accepted;
    // The frame edits the working transition: it goes before the object does.
    delete FPropertiesFrame;
    FPropertiesFrame = nullptr;
    // Handed back on cancel too, so the caller always gets the object, which may now be of another
    // class or null.
    Transition = std::move(FTransition);
    if (!ok)
        return false;
    // Only an accepted dialog marks the project modified, and only when there is a project.
    if (FProject)
        FProject->SetModified(true);
    return true;
}

} // namespace nocteva
