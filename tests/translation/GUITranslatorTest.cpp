/*
 * Tests TGUITranslator, which reads a tab-separated table of dotted paths such as
 * "ROOT.cmdOk.Caption" with one text column per language, and writes those texts into the named
 * widgets, actions and properties of the window it is attached to. Each test builds a TestWindow
 * whose texts are designed in German, puts one or more translators on its top widget, and checks
 * the texts before and after translating. The same file also tests the path, line and index
 * helpers the translator uses, the registry that SetGlobalLanguage walks, and translation on first
 * show. LanguageGuard puts the program-wide language back to English after the tests that change
 * it.
 */
#include "core/translation/GUITranslator.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace nocteva;

namespace {

// Resets the program-wide language when the test ends, even after a failed assertion, so later
// tests still start in English.
struct LanguageGuard {
    ~LanguageGuard() { SetGlobalLanguage("English"); }
};

// A small window designed with German texts, components spread over nested
// panels as a real form has them.
struct TestWindow {
    // The only owner in the window: every other widget and the action are Qt children of frm and
    // are freed with it. The pointers below do not own anything.
    std::unique_ptr<QWidget> frm = std::make_unique<QWidget>();
    QWidget* pnlButtons;
    QPushButton* cmdOk;
    QLabel* lblInfo;
    QComboBox* cboKind;
    QTreeWidget* treeWaves;
    QGroupBox* grpOptions;
    QLineEdit* txtName;
    QTabWidget* pgcMain;
    QWidget* tabGeneral;
    QAction* acNew;

    TestWindow()
    {
        frm->setObjectName("frmTest");
        frm->setWindowTitle("Testfenster");
        auto* layout = new QVBoxLayout(frm.get());
        pnlButtons = new QWidget(frm.get());
        pnlButtons->setObjectName("pnlButtons");
        // The button sits in pnlButtons, not directly in frm, yet the table reaches it as
        // "ROOT.cmdOk". The lookup searches by name down the tree, and the path skips the panels
        // in between.
        cmdOk = new QPushButton("Weiter", pnlButtons);
        cmdOk->setObjectName("cmdOk");
        lblInfo = new QLabel("Hinweis", frm.get());
        lblInfo->setObjectName("lblInfo");
        cboKind = new QComboBox(frm.get());
        cboKind->setObjectName("cboKind");
        // The item data and the chosen index let TranslatesAWindow check that replacing Items
        // keeps both, not only the texts.
        cboKind->addItem("einmal", 10);
        cboKind->addItem("wiederholt", 20);
        cboKind->setCurrentIndex(1);
        treeWaves = new QTreeWidget(frm.get());
        treeWaves->setObjectName("treeWaves");
        // Two columns. Only column 0 has a table row, so column 1 must keep "Datei".
        treeWaves->setHeaderLabels({"Name", "Datei"});
        grpOptions = new QGroupBox("Optionen", frm.get());
        grpOptions->setObjectName("grpOptions");
        txtName = new QLineEdit(grpOptions);
        txtName->setObjectName("txtName");
        pgcMain = new QTabWidget(frm.get());
        pgcMain->setObjectName("pgcMain");
        // It is created without a parent. addTab reparents it into the tab widget, so it is still
        // freed with frm.
        tabGeneral = new QWidget;
        tabGeneral->setObjectName("tabGeneral");
        pgcMain->addTab(tabGeneral, "Allgemein");
        // An action is not a widget and is not added to the layout, so the translator must find
        // actions among the window's child objects as well.
        acNew = new QAction("Neu", frm.get());
        acNew->setObjectName("acNew");
        for (QWidget* w : std::initializer_list<QWidget*>{pnlButtons, lblInfo, cboKind, treeWaves, grpOptions, pgcMain})
            layout->addWidget(w);
    }
};

// A header row names the languages; each following row is a key and then one text per language,
// split by tabs. The source's "\\r\\n" stays a backslash sequence in the table and becomes a line
// break when Items are split. For example, English "once\r\nrepeated\r\n" yields exactly two
// items, because a trailing break adds no empty line. Keys mix "ROOT", "Root" and "CMDOK" on
// purpose. lblInfo has an empty English text, and the last three rows must resolve to nothing.
const char* const kWindowTable =
    "key\tDeutsch\tEnglish\n"
    "ROOT.Caption\tTestfenster\tTest Window\n"
    "Root.cmdOk.Caption\tWeiter\tNext\n"
    "ROOT.CMDOK.Hint\tWeiter zum nächsten Schritt\tOn to the next step\n"
    "ROOT.lblInfo.Caption\tHinweis\t\n"
    "ROOT.cboKind.Items\teinmal\\r\\nwiederholt\tonce\\r\\nrepeated\\r\\n\n"
    "ROOT.treeWaves.Header.Columns.0.Text\tName\tTitle\n"
    "ROOT.grpOptions.Caption\tOptionen\tOptions\n"
    "ROOT.grpOptions.txtName.PlaceholderText\tIhr Name\tYour name\n"
    "ROOT.tabGeneral.Caption\tAllgemein\tGeneral\n"
    "ROOT.acNew.Caption\tNeu\tNew\n"
    "ROOT.acNew.Hint\tNeues Projekt\tNew project\n"
    "Form.lblInfo.Caption\tx\tFORM\n"
    "ROOT.cmdMissing.Caption\tx\tMISSING\n"
    "ROOT.cmdOk.NoSuchProperty\tx\tNONE\n";

} // namespace

// The first segment must be "root" in any case and is dropped. Empty segments in the middle are
// kept. Starting parts as "stale" shows that parts is always overwritten, and is empty on failure.
TEST(TranslationPathTest, Split)
{
    struct Case {
        const char* path;
        bool ok;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"ROOT.Caption", true, {"Caption"}},
        {"Root.cmdOk.Caption", true, {"cmdOk", "Caption"}},
        {"root.treeWaves.Header.Columns.0.Text", true, {"treeWaves", "Header", "Columns", "0", "Text"}},
        {"ROOT..Caption", true, {"", "Caption"}},
        {"Form.cmdOk.Caption", false, {}},
        {"ROOTS.Caption", false, {}},
        {"ROOT", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> parts{"stale"};
        EXPECT_EQ(SplitTranslationPath(c.path, parts), c.ok) << c.path;
        EXPECT_EQ(parts, c.parts) << c.path;
    }
}

// CR LF, a lone LF and a lone CR each end a line. Blank lines between breaks are kept, a final
// break adds no line, and the empty string gives no lines at all.
TEST(TranslationPathTest, LinesAndIdentifiers)
{
    using Lines = std::vector<std::string>;
    EXPECT_EQ(SplitTextLines("a\r\nb"), (Lines{"a", "b"}));
    EXPECT_EQ(SplitTextLines("a\nb\r\n"), (Lines{"a", "b"}));
    EXPECT_EQ(SplitTextLines("a\r\n\r\nb\rc"), (Lines{"a", "", "b", "c"}));
    EXPECT_EQ(SplitTextLines("\r\n"), (Lines{""}));
    EXPECT_EQ(SplitTextLines(""), (Lines{}));

    // Accepts a plain non-negative decimal that fits an int. Everything else gives -1, including a
    // trailing letter, the empty string and 99999999999, which is past the int range.
    EXPECT_EQ(CollectionIdentifier("0"), 0);
    EXPECT_EQ(CollectionIdentifier("17"), 17);
    EXPECT_EQ(CollectionIdentifier("-1"), -1);
    EXPECT_EQ(CollectionIdentifier("1a"), -1);
    EXPECT_EQ(CollectionIdentifier(""), -1);
    EXPECT_EQ(CollectionIdentifier("99999999999"), -1);
}

TEST(GUITranslatorTest, TranslatesAWindow)
{
    TestWindow w;
    // The translator is a child of the window, so it is freed with it and never deleted here.
    // Following the global language means using English, the guarded default.
    auto* translator = new TGUITranslator(w.frm.get());
    translator->SetGlobalActiveLanguage(true);
    translator->LoadTable(kWindowTable);
    int calls = 0;
    translator->OnTranslate = [&](TGUITranslator& t) {
        EXPECT_EQ(&t, translator);
        ++calls;
    };
    // Applies every table row in the effective language and then calls OnTranslate once, with the
    // translator itself as argument.
    translator->Translate();

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(w.frm->windowTitle(), "Test Window");
    EXPECT_EQ(w.cmdOk->text(), "Next");
    EXPECT_EQ(w.cmdOk->toolTip(), "On to the next step");
    EXPECT_EQ(w.lblInfo->text(), ""); // an empty English text clears the German one
    EXPECT_EQ(w.cboKind->count(), 2);
    EXPECT_EQ(w.cboKind->itemText(0), "once");
    EXPECT_EQ(w.cboKind->itemText(1), "repeated");
    // Replacing Items changes only the texts: item data 20 and current index 1 survive.
    EXPECT_EQ(w.cboKind->itemData(1).toInt(), 20);
    EXPECT_EQ(w.cboKind->currentIndex(), 1);
    EXPECT_EQ(w.treeWaves->headerItem()->text(0), "Title");
    EXPECT_EQ(w.treeWaves->headerItem()->text(1), "Datei");
    EXPECT_EQ(w.grpOptions->title(), "Options");
    EXPECT_EQ(w.txtName->placeholderText(), "Your name");
    EXPECT_EQ(w.pgcMain->tabText(0), "General");
    EXPECT_EQ(w.acNew->text(), "New");
    EXPECT_EQ(w.acNew->toolTip(), "New project");
    // A Hint sets both the tooltip and the status tip of an action.
    EXPECT_EQ(w.acNew->statusTip(), "New project");

    // Keys that resolve to nothing are skipped and leave no trace.
    EXPECT_FALSE(translator->ApplyText("Form.lblInfo.Caption", "FORM"));
    // ApplyText returns false when the path does not start with ROOT, when no object has that
    // name, when the property is unknown, or when the property does not take a string.
    EXPECT_FALSE(translator->ApplyText("ROOT.cmdMissing.Caption", "MISSING"));
    EXPECT_FALSE(translator->ApplyText("ROOT.cmdOk.NoSuchProperty", "NONE"));
    EXPECT_FALSE(translator->ApplyText("ROOT.cmdOk.Width", "12")); // not a string property
    EXPECT_NE(w.lblInfo->text(), "FORM");

    // Running it again writes the same texts.
    translator->Translate();
    // A second run still leaves two combo items and does not append to them.
    EXPECT_EQ(w.cboKind->itemText(1), "repeated");
    EXPECT_EQ(w.cmdOk->text(), "Next");
}

TEST(GUITranslatorTest, TextsWithLineBreaksAndDeeperNamesakes)
{
    TestWindow w;
    // A deeper widget of the same name, in a panel that comes first, must not
    // win over the direct child.
    auto* deep = new QLabel("tief", w.pnlButtons);
    // pnlButtons was added to frm before lblInfo, so a search that goes depth-first would hit this
    // label first. The direct child must win instead. The key below also spells the name in lower
    // case.
    deep->setObjectName("lblInfo");
    auto* translator = new TGUITranslator(w.frm.get());
    EXPECT_TRUE(translator->ApplyText("ROOT.lblinfo.Caption", "Line 1\r\nLine 2"));
    // The table's CR LF becomes a plain LF in the label.
    EXPECT_EQ(w.lblInfo->text(), "Line 1\nLine 2");
    EXPECT_EQ(deep->text(), "tief");
}

TEST(GUITranslatorTest, HeaderColumnFallbackFindsTheColumnByItsText)
{
    TestWindow w;
    auto* translator = new TGUITranslator(w.frm.get());
    // There is no column 7. As a fallback, the column whose current text equals any of this row's
    // texts ("Datei" or "File") gets the new text.
    translator->LoadTable("key\tDeutsch\tEnglish\n"
                          "ROOT.treeWaves.Header.Columns.7.Text\tDatei\tFile\n");
    // Column 7 does not exist: the column whose text is one of the key's texts gets it.
    EXPECT_TRUE(translator->ApplyText("ROOT.treeWaves.Header.Columns.7.Text", "File"));
    EXPECT_EQ(w.treeWaves->headerItem()->text(0), "Name");
    EXPECT_EQ(w.treeWaves->headerItem()->text(1), "File");
    // Now it holds the English text, which is one of the key's texts as well.
    EXPECT_TRUE(translator->ApplyText("ROOT.treeWaves.Header.Columns.7.Text", "Datei"));
    EXPECT_EQ(w.treeWaves->headerItem()->text(1), "Datei");

    // No column holds a text of the key, or the path goes on past the column.
    EXPECT_FALSE(translator->ApplyText("ROOT.treeWaves.Header.Columns.9.Text", "X"));
    // A path that continues past the column index is rejected and touches no header text.
    EXPECT_FALSE(translator->ApplyText("ROOT.treeWaves.Header.Columns.0.Font.Name", "X"));
    EXPECT_EQ(w.treeWaves->headerItem()->text(0), "Name");
    EXPECT_EQ(w.treeWaves->headerItem()->text(1), "Datei");
}

TEST(GUITranslatorTest, TableWithoutTheLanguageKeepsTheDesignedTexts)
{
    TestWindow w;
    auto* translator = new TGUITranslator(w.frm.get());
    translator->SetGlobalActiveLanguage(true);
    // The table has no English column while the global language is English. The designed texts
    // stay, and German "Los" is not used as a fallback, yet OnTranslate still fires.
    translator->LoadTable("key\tDeutsch\nROOT.cmdOk.Caption\tLos\nROOT.Caption\tFenster\n");
    bool notified = false;
    translator->OnTranslate = [&](TGUITranslator&) { notified = true; };
    translator->Translate();
    EXPECT_TRUE(notified);
    EXPECT_EQ(w.cmdOk->text(), "Weiter");
    EXPECT_EQ(w.frm->windowTitle(), "Testfenster");
}

TEST(GUITranslatorTest, GlobalLanguageRetranslatesInCreationOrder)
{
    LanguageGuard guard;
    TestWindow w;
    std::vector<std::string> order;
    // Three translators on one window. "own" does not follow the global language, so only first
    // and second should react to SetGlobalLanguage.
    auto* first = new TGUITranslator(w.frm.get());
    first->SetGlobalActiveLanguage(true);
    first->LoadTable("key\tDeutsch\tEnglish\nROOT.cmdOk.Caption\tWeiter\tNext\n");
    first->OnTranslate = [&](TGUITranslator&) { order.push_back("first"); };
    auto* own = new TGUITranslator(w.frm.get());
    own->LoadTable("key\tDeutsch\tEnglish\nROOT.lblInfo.Caption\tHinweis\tNote\n");
    own->OnTranslate = [&](TGUITranslator&) { order.push_back("own"); };
    auto* second = new TGUITranslator(w.frm.get());
    second->SetGlobalActiveLanguage(true);
    second->LoadTable("key\tDeutsch\tEnglish\nROOT.grpOptions.Title\tOptionen\tOptions\n");
    second->OnTranslate = [&](TGUITranslator&) { order.push_back("second"); };

    // all is a live reference to the registry of every existing translator, in creation order.
    // Translators from earlier tests may still be listed, so only the last three are compared.
    const auto& all = GUITranslators();
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(std::vector<TGUITranslator*>(all.end() - 3, all.end()),
        (std::vector<TGUITranslator*>{first, own, second}));

    // Retranslates the translators that follow the global language, in registry order: first, then
    // second. own is neither called nor changed.
    SetGlobalLanguage("English");
    EXPECT_EQ(std::vector<std::string>(order.end() - 2, order.end()), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(w.cmdOk->text(), "Next");
    EXPECT_EQ(w.grpOptions->title(), "Options");
    EXPECT_EQ(w.lblInfo->text(), "Hinweis"); // follows its own language

    // Lower-case "deutsch" still finds the "Deutsch" column, and EffectiveLanguage reports the
    // spelling that was given.
    SetGlobalLanguage("deutsch");
    EXPECT_EQ(w.cmdOk->text(), "Weiter");
    EXPECT_EQ(w.grpOptions->title(), "Optionen");

    own->SetActiveLanguage("English"); // translates at once
    EXPECT_EQ(w.lblInfo->text(), "Note");
    EXPECT_EQ(own->EffectiveLanguage(), "English");
    EXPECT_EQ(first->EffectiveLanguage(), "deutsch");

    // Deleting a translator removes it from the registry. Destroying the window below removes its
    // child translators too.
    delete second;
    EXPECT_EQ(std::find(all.begin(), all.end(), second), all.end());
    w.frm.reset();
    EXPECT_EQ(std::find(all.begin(), all.end(), first), all.end());
}

TEST(GUITranslatorTest, TranslatesWhenTheWindowIsFirstShown)
{
    TestWindow w;
    auto* translator = new TGUITranslator(w.frm.get());
    translator->SetGlobalActiveLanguage(true);
    translator->LoadTable(kWindowTable);
    // Translators hook the window by default. Loading the table alone changes nothing until the
    // window is first shown.
    EXPECT_TRUE(translator->IsGUIConnected());
    EXPECT_EQ(w.cmdOk->text(), "Weiter");

    w.frm->show();
    EXPECT_EQ(w.cmdOk->text(), "Next");

    // Texts set by code afterwards survive hiding and showing again.
    w.cmdOk->setText("Fertig stellen");
    w.frm->hide();
    w.frm->show();
    EXPECT_EQ(w.cmdOk->text(), "Fertig stellen");

    TestWindow unhooked;
    auto* quiet = new TGUITranslator(unhooked.frm.get());
    quiet->SetGlobalActiveLanguage(true);
    // Unhooked before the first show, the translator leaves the designed German texts on screen.
    quiet->SetIsGUIConnected(false);
    quiet->LoadTable(kWindowTable);
    unhooked.frm->show();
    EXPECT_EQ(unhooked.cmdOk->text(), "Weiter");
}
