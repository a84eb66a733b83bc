/*
 * Checks the helpers that switch a whole form between editable and read-only and that fill combo
 * boxes. ControlEditRule sorts a widget by kind into Leave, ReadOnlyColour or Enable.
 * SetControlsEditable walks a widget tree and applies that rule to each control: text edits become
 * read-only and take the given base colour, other input controls are disabled, and containers and
 * labels are left alone. FillComboBox replaces all items of a combo box and sets its current
 * index.
 */
#include "apps/shared/ControlRoutines.h"
#include "apps/shared/ObjectPropertiesFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace nocteva;

// Each widget kind is paired with its expected rule; a form frame such as TfraPersonalInfo is
// classified like a plain container.
TEST(ControlRoutines, EditRuleByKindOfControl)
{
    struct Case {
        const char* Kind;
        std::function<QWidget*()> Make;
        TControlEditRule Rule;
    };
    const Case cases[] = {
        {"label", [] { return new QLabel; }, TControlEditRule::Leave},
        {"panel", [] { return new QWidget; }, TControlEditRule::Leave},
        {"bevel frame", [] { return new QFrame; }, TControlEditRule::Leave},
        {"group box", [] { return new QGroupBox; }, TControlEditRule::Leave},
        {"page control", [] { return new QTabWidget; }, TControlEditRule::Leave},
        {"frame of a form", [] { return new TfraPersonalInfo; }, TControlEditRule::Leave},
        {"edit", [] { return new QLineEdit; }, TControlEditRule::ReadOnlyColour},
        {"memo", [] { return new QPlainTextEdit; }, TControlEditRule::ReadOnlyColour},
        {"rich memo", [] { return new QTextEdit; }, TControlEditRule::ReadOnlyColour},
        {"check box", [] { return new QCheckBox; }, TControlEditRule::Enable},
        {"combo box", [] { return new QComboBox; }, TControlEditRule::Enable},
        {"spin edit", [] { return new QSpinBox; }, TControlEditRule::Enable},
        {"button", [] { return new QPushButton; }, TControlEditRule::Enable},
        {"list", [] { return new QListWidget; }, TControlEditRule::Enable},
    };
    for (const Case& c : cases) {
        // A unique_ptr owns each widget because none has a parent that would delete it.
        const std::unique_ptr<QWidget> control(c.Make());
        EXPECT_EQ(ControlEditRule(*control), c.Rule) << c.Kind;
    }
}

TEST(ControlRoutines, SetControlsEditableReachesNestedControlsAndReverses)
{
    // The controls sit in a group box on a tab page, several levels below the form, so the walk
    // must follow children through tab pages and nested layouts to reach them.
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* tabs = new QTabWidget;
    auto* page = new QWidget;
    tabs->addTab(page, "Seite");
    tabs->addTab(new QWidget, "Andere");
    layout->addWidget(tabs);
    auto* group = new QGroupBox("Gruppe");
    auto* inner = new QVBoxLayout(group);
    auto* edit = new QLineEdit;
    auto* memo = new QPlainTextEdit;
    auto* check = new QCheckBox("Option");
    auto* label = new QLabel("Name");
    inner->addWidget(label);
    inner->addWidget(edit);
    inner->addWidget(memo);
    inner->addWidget(check);
    (new QVBoxLayout(page))->addWidget(group);

    // Two distinct colours let the test tell which one was written to the Base role of the edits'
    // palettes.
    const QColor editable(255, 255, 255), readOnly(200, 200, 200);
    SetControlsEditable(form, false, editable, readOnly);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(edit->palette().color(QPalette::Base), readOnly);
    EXPECT_EQ(memo->palette().color(QPalette::Base), readOnly);
    EXPECT_FALSE(check->isEnabled());
    // Containers and labels stay as they are; the pages can still be chosen
    // and a read-only edit's text still selected.
    EXPECT_TRUE(group->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    EXPECT_TRUE(tabs->tabBar()->isEnabled());
    EXPECT_TRUE(edit->isEnabled());

    // Calling again with true restores editability and the editable colour, so the switch works in
    // both directions.
    SetControlsEditable(form, true, editable, readOnly);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_FALSE(memo->isReadOnly());
    EXPECT_EQ(edit->palette().color(QPalette::Base), editable);
    EXPECT_TRUE(check->isEnabled());
}

TEST(ControlRoutines, FillComboBoxReplacesItemsAndSelects)
{
    QComboBox box;
    box.addItem("alt");
    FillComboBox(box, {"640x480", "800x600", "1024x768"}, 2);
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.itemText(0), "640x480");
    EXPECT_EQ(box.currentIndex(), 2);
    // The old items are replaced rather than appended to, and an index of -1 leaves nothing
    // selected.
    FillComboBox(box, {"a", "b"}, -1);
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(box.currentIndex(), -1);
}
