/*
 * Tests the reflection layer: a registry that finds classes by name ignoring case, property lists
 * sorted by name that include inherited ones, reading and writing property values through TVariant
 * by property kind, copying with Assign and CloneAs, and the owning object list. The fixture
 * registers the test classes before every test, so lookups do not depend on test order. Property
 * access always goes in two steps: IndexOfProperty turns a name into an index, then
 * GetPropertyValue or SetPropertyValue uses that index. Failures are checked by exception type,
 * EConvertError or EListError, and for conversions and Assign also by exact message.
 */
#include "core/persistence/ReflectionObjects.h"
#include "tests/persistence/TestClasses.h"

#include <gtest/gtest.h>

using namespace nocteva;
using namespace nocteva::testing_classes;

namespace {

// Shared fixture, so the registry is filled the same way for every test, whichever runs first.
class Reflection : public ::testing::Test {
protected:
    // Registration runs before each test, and the first test calls it once more to show that a
    // repeated call adds no entries.
    void SetUp() override { RegisterTestClasses(); }
};

// Names come back in index order, so comparing them with a sorted list checks the order
// PropertyInfo exposes, not just which names exist.
std::vector<std::string> PropertyNames(const TReflectivePersistent& o)
{
    std::vector<std::string> names;
    for (int i = 0; i < o.PropertyCount(); ++i)
        names.push_back(o.PropertyInfo(i).Name);
    return names;
}

} // namespace

TEST_F(Reflection, RegistryFindsClassesIgnoringCaseAndKeepsOneEntryPerName)
{
    // SetUp has already registered once, so this count is the baseline that a second registration
    // must not change.
    const auto before = RegisteredClassNames().size();
    RegisterTestClasses();
    EXPECT_EQ(RegisteredClassNames().size(), before);
    // An all-lowercase name must find the mixed-case registration, and it must be the same class
    // object that StaticClass returns, not a copy.
    ASSERT_NE(FindReflectiveClass("ttestperson"), nullptr);
    EXPECT_EQ(FindReflectiveClass("ttestperson"), &TTestPerson::StaticClass());
    // Comparing addresses shows that the info entry points at the class's own property table.
    EXPECT_EQ(FindReflectiveClassInfo("TTESTSHAPE")->PropertyInfos, &TTestShape::StaticClass().PropertyInfos());
    // An unknown name yields nullptr rather than throwing.
    EXPECT_EQ(FindReflectiveClass("TNoSuchClass"), nullptr);
    // Create builds a new instance of the class that was looked up. Its class name and its descent
    // from TTestShape prove that it is the derived class.
    auto made = FindReflectiveClass("TTestShapeEx")->Create();
    EXPECT_EQ(made->ClassName(), "TTestShapeEx");
    EXPECT_TRUE(made->InheritsFrom(TTestShape::StaticClass()));
}

TEST_F(Reflection, PropertiesAreSortedIgnoringCaseWithInheritedOnes)
{
    TTestPerson person;
    // Sorting ignores case, so "EMail" comes before "FirstName" and "ZIP" comes last.
    EXPECT_EQ(PropertyNames(person), (std::vector<std::string>{"City", "Country", "EMail", "FirstName", "LastName",
                                                               "Phone", "Street", "ZIP"}));
    TTestShapeEx ex;
    // The derived class's own and inherited properties are merged into one sorted sequence. They
    // are not grouped by base class first.
    EXPECT_EQ(PropertyNames(ex),
              (std::vector<std::string>{"Big", "Caption", "Color", "Created", "Depth", "Optional", "Owner", "Scale",
                                        "Size", "Styles", "Visible", "Width"}));
    int index = -1;
    // Lookup ignores case: "dEpTh" finds "Depth", which is fifth in the list above (Big, Caption,
    // Color, Created, Depth), so the index is 4.
    ASSERT_TRUE(ex.IndexOfProperty("dEpTh", index));
    EXPECT_EQ(index, 4);
    // A prefix does not match; only a whole name counts.
    EXPECT_FALSE(ex.IndexOfProperty("Dept", index));
    // A list object has no published properties of its own.
    EXPECT_EQ(TReflectiveObjectList().PropertyCount(), 0);
}

TEST_F(Reflection, PropertyValuesConvertByKind)
{
    TTestShape s;
    // Fails the test and names the property if it is missing, then returns whatever index the
    // lookup left.
    auto idx = [&](const char* name) {
        int i = -1;
        EXPECT_TRUE(s.IndexOfProperty(name, i)) << name;
        return i;
    };
    // Defaults read back by kind: an enum as its element name, a bool as "True", an empty set as
    // an empty string, integers as int64, floats as double.
    EXPECT_EQ(s.GetPropertyValue(idx("Size")), TVariant("tsMedium"));
    EXPECT_EQ(s.GetPropertyValue(idx("Visible")), TVariant("True"));
    EXPECT_EQ(s.GetPropertyValue(idx("Styles")), TVariant(""));
    EXPECT_EQ(s.GetPropertyValue(idx("Width")), TVariant(std::int64_t{10}));
    EXPECT_EQ(s.GetPropertyValue(idx("Scale")), TVariant(1.5));

    // One round trip: input is written to the property and read is the value expected when reading
    // it back.
    struct Case {
        const char* property;
        TVariant input;
        TVariant read;
    };
    // Enum names match ignoring case and read back in their declared spelling. An integer picks an
    // enum element by ordinal, so 0 gives tsSmall. A set accepts its elements in any order, with
    // or without brackets, and reads them back in declared order. Integer text is trimmed. Doubles
    // truncate toward zero (7.9 gives 7, -7.9 gives -7). 0xFFFFFFFF survives unchanged, not as -1.
    // Scale keeps only single precision. Big holds 9000000000, which is beyond 32 bits. A number
    // written to a text property reads back as its digits.
    const Case cases[] = {
        {"Size", "TSLARGE", "tsLarge"},
        {"Size", std::int64_t{0}, "tsSmall"},
        {"Visible", "false", "False"},
        {"Styles", "fsUnderline,fsBold", "fsBold,fsUnderline"},
        {"Styles", "[fsItalic]", "fsItalic"},
        {"Styles", "", ""},
        {"Width", " 42 ", std::int64_t{42}},
        {"Width", 7.9, std::int64_t{7}}, // truncates toward zero
        {"Width", -7.9, std::int64_t{-7}},
        {"Color", std::int64_t{0xFFFFFFFF}, std::int64_t{0xFFFFFFFF}},
        {"Scale", "0.1", static_cast<double>(0.1f)}, // single precision
        {"Created", "45000.25", 45000.25},
        {"Big", "9000000000", std::int64_t{9000000000}},
        {"Caption", std::int64_t{12}, "12"},
    };
    // Each case writes and then reads the same property, so earlier cases change the state that
    // later ones start from.
    for (const auto& c : cases) {
        s.SetPropertyValue(idx(c.property), c.input);
        EXPECT_EQ(s.GetPropertyValue(idx(c.property)), c.read) << c.property << " <- " << c.input.AsString();
    }

    struct Bad {
        const char* property;
        TVariant input;
        const char* message;
    };
    // Each bad input must raise EConvertError with exactly this message. An unknown element in a
    // set is named even when the other elements are valid, and an ordinal with no element, such as
    // 3 for Size, is rejected like an unknown name.
    const Bad bad[] = {
        {"Size", "tsHuge", "Invalid property element: tsHuge"},
        {"Styles", "fsBold,fsStrike", "Invalid property element: fsStrike"},
        {"Size", std::int64_t{3}, "Invalid property element: 3"},
        {"Width", "ten", "'ten' is not a valid integer value"},
        {"Scale", "x1", "'x1' is not a valid floating point value"},
    };
    for (const auto& b : bad) {
        try {
            // ADD_FAILURE is reached only if the write does not throw. Any exception other than
            // EConvertError leaves the loop and fails the test.
            s.SetPropertyValue(idx(b.property), b.input);
            ADD_FAILURE() << b.property << " accepted " << b.input.AsString();
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), b.message);
        }
    }
}

TEST_F(Reflection, AssignCopiesPropertiesNestedObjectsAndInnerData)
{
    TTestShape a;
    a.Width = 99;
    a.Size = TTestSize::tsLarge;
    a.Styles = 5;
    // Notes is not among the published properties, so this checks that Assign also copies inner
    // data that the property list does not cover.
    a.Notes = "inner";
    a.Owner()->City = "Köln";
    TTestPerson opt;
    opt.LastName = "Meier";
    // The optional object lives on the stack here, so the clone must hold a copy of its own rather
    // than this address.
    a.SetOptional(&opt);

    // CloneAs makes a new object of the same class, assigns this one into it and returns it typed
    // as TTestShape.
    auto clone = a.CloneAs<TTestShape>();
    EXPECT_EQ(clone->Width, 99);
    EXPECT_EQ(clone->Size, TTestSize::tsLarge);
    EXPECT_EQ(clone->Styles, 5u);
    EXPECT_EQ(clone->Notes, "inner");
    EXPECT_EQ(clone->Owner()->City, "Köln");
    // Nested objects are deep-copied: the content is the same, the address differs.
    EXPECT_NE(clone->Owner(), a.Owner());
    ASSERT_NE(clone->Optional(), nullptr);
    EXPECT_NE(clone->Optional(), a.Optional());
    EXPECT_EQ(clone->Optional()->LastName, "Meier");
}

TEST_F(Reflection, AssignBetweenDifferentClassesFails)
{
    TTestShape shape;
    TTestShapeEx ex;
    TTestPerson person;
    struct Case {
        TReflectivePersistent* target;
        const TReflectivePersistent* source;
        const char* message;
    };
    // Assign needs the exact same class. A derived source into a base target is refused just like
    // a base source into a derived target.
    const Case cases[] = {
        {&shape, &ex, "Cannot assign a TTestShapeEx to a TTestShape"},
        {&ex, &shape, "Cannot assign a TTestShape to a TTestShapeEx"},
        {&shape, &person, "Cannot assign a TTestPerson to a TTestShape"},
    };
    for (const auto& c : cases) {
        try {
            // Reaching the next line means Assign accepted a mismatched class.
            c.target->Assign(*c.source);
            ADD_FAILURE() << c.message;
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(Reflection, ObjectListOperations)
{
    auto person = [](const char* name) {
        auto p = std::make_unique<TTestPerson>();
        p->LastName = name;
        return p;
    };
    // Concatenates the last names so that a whole order can be checked with one string comparison.
    // The static_cast holds because every item added here is a TTestPerson.
    auto names = [](const TReflectiveObjectList& l) {
        std::string s;
        for (int i = 0; i < l.Count(); ++i)
            s += static_cast<TTestPerson*>(l.Items(i))->LastName;
        return s;
    };
    // Builds a fresh A, B, C list and returns a clone of it, which also exercises cloning a list;
    // the local list is destroyed on return.
    auto abc = [&] {
        TReflectiveObjectList l;
        l.Add(person("A"));
        l.Add(person("B"));
        l.Add(person("C"));
        return l.CloneAs<TReflectiveObjectList>();
    };

    auto l = abc();
    // Move takes the item out and reinserts it at the target index: ABC becomes BCA.
    l->Move(0, 2);
    EXPECT_EQ(names(*l), "BCA");
    l = abc();
    // Moving from 2 to 0 turns ABC into CAB, and the exchange below swaps the ends, giving BAC.
    l->Move(2, 0);
    EXPECT_EQ(names(*l), "CAB");
    l->Exchange(0, 2);
    EXPECT_EQ(names(*l), "BAC");
    // Extract removes A and hands ownership back to the caller, leaving BC. Inserting it at index
    // 2 appends it, giving BCA.
    auto extracted = l->Extract(1);
    EXPECT_EQ(static_cast<TTestPerson*>(extracted.get())->LastName, "A");
    l->Insert(2, std::move(extracted));
    EXPECT_EQ(names(*l), "BCA");
    l->Delete(0);
    EXPECT_EQ(names(*l), "CA");
    // Out-of-range indices throw EListError: Items(2) on two items, a negative index, and a Move
    // target of 5. The failed calls leave the order CA unchanged.
    EXPECT_THROW(l->Items(2), EListError);
    EXPECT_THROW(l->Delete(-1), EListError);
    EXPECT_THROW(l->Move(0, 5), EListError);
    EXPECT_EQ(names(*l), "CA");

    // Cloning a list deep-copies its items, so the pointers differ while the names match.
    auto clone = l->CloneAs<TReflectiveObjectList>();
    ASSERT_EQ(clone->Count(), 2);
    EXPECT_NE(clone->Items(0), l->Items(0));
    EXPECT_EQ(names(*clone), "CA");

    // The block name is "Item" followed by the index as eight uppercase hex digits with leading
    // zeros: 10 gives 0000000A.
    EXPECT_EQ(TReflectiveObjectList::ItemBlockName(10), "Item0000000A");
    EXPECT_EQ(TReflectiveObjectList::ItemBlockName(0x1234ABCD), "Item1234ABCD");
}
