/*
 * Tests the frame base class that maps a reflective object's published properties to child
 * controls named after them, and back. SetObject fills each property's control from the object.
 * StoreObject first asks ValidateProperty about every property and writes the control values into
 * the target object only if all pass. A kind with no control mapping is left alone, while a kind
 * code the frame does not know raises EObjectPropertiesError in both directions. The concrete
 * frames for personal info and screensaver info are checked for round trips, read-only switching
 * and which fields they store.
 */
#include "apps/shared/ObjectPropertiesFrame.h"
#include "apps/shared/ScreenSaverInfoFrame.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/model/ScreenSaverModel.h"

using namespace nocteva;

namespace {

// Has integer and string properties that the test frame shows in controls, plus a float one that
// has no control.
class TFrameTestObject : public TReflectivePersistent {
    NOCTEVA_REFLECTIVE_CLASS(TFrameTestObject)
public:
    std::int32_t Count = 0;
    std::string Title;
    std::string Notes;
    double Ratio = 0.0;
};

const TReflectiveClass& TFrameTestObject::StaticClass()
{
    using namespace published;
    // Built once in a function-local static, linking each published name to its member pointer.
    static const TReflectiveClass cls = TReflectiveClass::Make<TFrameTestObject, TReflectivePersistent>(
        "TFrameTestObject", {
                                Integer("Count", &TFrameTestObject::Count),
                                String("Notes", &TFrameTestObject::Notes),
                                Float("Ratio", &TFrameTestObject::Ratio),
                                String("Title", &TFrameTestObject::Title),
                            });
    return cls;
}

// A property of a kind code above every known one.
class TOddKindObject : public TReflectivePersistent {
    NOCTEVA_REFLECTIVE_CLASS(TOddKindObject)
};

const TReflectiveClass& TOddKindObject::StaticClass()
{
    static const TReflectiveClass cls = TReflectiveClass::Make<TOddKindObject, TReflectivePersistent>(
        "TOddKindObject", {published::Unsupported("Strange", static_cast<TPropertyKind>(18))});
    return cls;
}

// A frame with a control for each shown property; Title must not be empty
// to be stored.
class TTestFrame : public TfraObjectProperties {
public:
    // The controls' object names follow the property names, because that is how the base frame
    // finds the control for each property.
    TTestFrame() : TfraObjectProperties(nullptr, "TTestFrame")
    {
        auto* layout = new QVBoxLayout(this);
        txtCount = new QSpinBox;
        txtCount->setObjectName("txtCount");
        // The default spin box range starts at zero and would clamp the negative value set later,
        // so the range is widened.
        txtCount->setRange(-1000, 1000);
        txtTitle = new QLineEdit;
        txtTitle->setObjectName("txtTitle");
        txtNotes = new QPlainTextEdit;
        txtNotes->setObjectName("txtNotes");
        layout->addWidget(txtCount);
        layout->addWidget(txtTitle);
        layout->addWidget(txtNotes);
    }
    QSpinBox* txtCount;
    QLineEdit* txtTitle;
    QPlainTextEdit* txtNotes;

protected:
    bool ValidateProperty(TReflectivePersistent& object, int index) override
    {
        // Only Title is checked, and it fails when its edit is empty; every other property passes.
        return object.PropertyInfo(index).Name != "Title" || !txtTitle->text().isEmpty();
    }
};

} // namespace

TEST(ObjectPropertiesFrame, ShowsAndStoresPropertiesThroughControlsNamedAfterThem)
{
    TFrameTestObject object;
    object.Count = 42;
    object.Title = "Nordlicht";
    object.Notes = "erste Zeile\r\nzweite Zeile";
    object.Ratio = 1.5;
    TTestFrame frame;
    frame.SetObject(&object);
    EXPECT_EQ(frame.txtCount->value(), 42);
    EXPECT_EQ(frame.txtTitle->text(), "Nordlicht");
    // The object's CR LF line breaks are shown as plain line feeds in the memo.
    EXPECT_EQ(frame.txtNotes->toPlainText(), "erste Zeile\nzweite Zeile");

    frame.txtCount->setValue(-7);
    frame.txtTitle->setText("Polarlicht");
    frame.txtNotes->setPlainText("eins\nzwei");
    // A second object is the target, to show StoreObject writes into any object of the class;
    // Ratio is preset to prove it stays unchanged.
    TFrameTestObject stored;
    stored.Ratio = 9.0;
    ASSERT_TRUE(frame.StoreObject(stored));
    EXPECT_EQ(stored.Count, -7);
    EXPECT_EQ(stored.Title, "Polarlicht");
    EXPECT_EQ(stored.Notes, "eins\r\nzwei"); // line breaks as the program keeps them
    EXPECT_EQ(stored.Ratio, 9.0);            // a kind the base frame leaves alone
}

TEST(ObjectPropertiesFrame, NothingIsStoredUnlessEveryPropertyValidates)
{
    TFrameTestObject object;
    TTestFrame frame;
    frame.SetObject(&object);
    frame.txtCount->setValue(5);
    frame.txtTitle->clear();
    // Title fails validation, so even the valid Count change is not written and Count keeps its
    // default.
    EXPECT_FALSE(frame.StoreObject(object));
    EXPECT_EQ(object.Count, 0);
}

TEST(ObjectPropertiesFrame, UnknownKindOfPropertyFailsInDisplayAndStore)
{
    TOddKindObject odd;
    TTestFrame frame;
    // The message has a fixed class prefix followed by the property name, and display and store
    // must give the same one.
    const std::string expected = "TfraScreenSaverBaseFrame.DisplayProperty : Unknown type of property Strange";
    try {
        frame.SetObject(&odd);
        FAIL() << "display accepted an unknown kind";
    } catch (const EObjectPropertiesError& e) {
        EXPECT_EQ(e.Message(), expected);
    }
    try {
        frame.StoreObject(odd);
        FAIL() << "store accepted an unknown kind";
    } catch (const EObjectPropertiesError& e) {
        EXPECT_EQ(e.Message(), expected);
    }
}

TEST(ObjectPropertiesFrame, PersonalInfoRoundTripAndReadOnly)
{
    TPersonalInfo info;
    info.LastName = "Lindqvist";
    info.FirstName = "Mara";
    info.ZIP = "4021";
    info.City = "Eastbrook";
    info.EMail = "mara@nocteva.example";
    TfraPersonalInfo frame;
    frame.SetObject(&info);
    auto* zip = frame.findChild<QLineEdit*>("txtZIP");
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(zip->text(), "4021");
    // The label's caption differs from the property name; labels are found by object name like the
    // edits.
    EXPECT_EQ(frame.findChild<QLabel*>("lblLastName")->text(), "Lastname");

    frame.findChild<QLineEdit*>("txtPhone")->setText("+00 1");
    TPersonalInfo stored;
    // Fields untouched in the frame come back as SetObject showed them, and Phone comes from the
    // edit changed by hand.
    frame.StoreObject(stored);
    EXPECT_EQ(stored.LastName, "Lindqvist");
    EXPECT_EQ(stored.City, "Eastbrook");
    EXPECT_EQ(stored.Phone, "+00 1");

    // The colours are read before the switch, so the test can check that read-only edits take the
    // button face colour and that switching back restores the base colour.
    const QColor base = frame.palette().color(QPalette::Active, QPalette::Base);
    const QColor face = frame.palette().color(QPalette::Active, QPalette::Button);
    frame.SetReadOnly(true);
    EXPECT_TRUE(frame.ReadOnly());
    EXPECT_TRUE(zip->isReadOnly());
    EXPECT_EQ(zip->palette().color(QPalette::Base), face);
    frame.SetReadOnly(false);
    EXPECT_FALSE(zip->isReadOnly());
    EXPECT_EQ(zip->palette().color(QPalette::Base), base);
}

TEST(ObjectPropertiesFrame, ScreenSaverInfoShowsAllAndStoresNameLicenceAndResolutionOnly)
{
    TScreenSaverInfo info;
    info.ScreenSaverName = "Nordlicht";
    info.CreationDate = 45366.75; // 15 March 2024, evening
    info.Resolution = TScreenResolution::sr1280x960;
    info.CreatorLicense = "frei";
    info.ProductName = "Nocteva";
    info.ProductVersion = "1.2.3";
    TfraScreenSaverInfo frame;
    // The resolution list is filled when the frame is built, before any object is set.
    ASSERT_EQ(frame.cboResolution->count(), 5);
    EXPECT_EQ(frame.cboResolution->itemText(4), "1600x1200");
    frame.SetObject(&info);
    EXPECT_EQ(frame.txtCreationDate->text(), "15 03 2024");
    // sr1280x960 shows as entry 3 of the five, and picking entry 1 stores sr800x600.
    EXPECT_EQ(frame.cboResolution->currentIndex(), 3);
    EXPECT_EQ(frame.txtProductVersion->text(), "1.2.3");

    frame.txtScreenSaverName->setText("Polarlicht");
    frame.txtCreatorLicense->setPlainText("nur privat");
    frame.cboResolution->setCurrentIndex(1);
    frame.txtProductName->setText("anders");
    frame.txtCreationDate->setText("01 01 2000");
    // Only name, licence and resolution are stored; the edits for product name and creation date
    // are changed here but ignored.
    frame.StoreObject(info);
    EXPECT_EQ(info.ScreenSaverName, "Polarlicht");
    EXPECT_EQ(info.CreatorLicense, "nur privat");
    EXPECT_EQ(info.Resolution, TScreenResolution::sr800x600);
    EXPECT_EQ(info.ProductName, "Nocteva");
    EXPECT_EQ(info.CreationDate, 45366.75);

    // The date and the generator stay read-only in an editable frame.
    frame.SetReadOnly(false);
    EXPECT_FALSE(frame.txtScreenSaverName->isReadOnly());
    EXPECT_TRUE(frame.txtCreationDate->isReadOnly());
    EXPECT_TRUE(frame.txtProductVersion->isReadOnly());
}

TEST(ObjectPropertiesFrame, CreationDateText)
{
    // The fraction of the date value is dropped, so a value just short of the next whole day still
    // gives the same day, and a value far out of range gives an empty text.
    EXPECT_EQ(CreationDateText(45366.0), "15 03 2024");
    EXPECT_EQ(CreationDateText(36526.99), "01 01 2000");
    EXPECT_EQ(CreationDateText(-1.0e9), "");
}
