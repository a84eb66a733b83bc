/*
 * Describes the test classes to the reflection layer and implements their inner-property hooks.
 * Each StaticClass builds its description once, as a function-local static holding the published
 * names and member pointers. Each inner-property hook calls the base version first and then
 * handles its own value, so writing and reading keep the same order. RegisterTestClasses must run
 * before any reading so that stored class names resolve to these classes.
 */
#include "tests/persistence/TestClasses.h"

#include "core/persistence/ByteFormatScanner.h"
#include "core/persistence/PropertyBag.h"
#include "core/platform/Streams.h"

namespace nocteva::testing_classes {

using namespace published;

const TReflectiveClass& TTestPerson::StaticClass()
{
    // Eight text properties, listed in declaration order rather than sorted by name.
    static const TReflectiveClass cls = TReflectiveClass::Make<TTestPerson, TReflectivePersistent>(
        "TTestPerson", {
                           String("ZIP", &TTestPerson::ZIP),
                           String("Street", &TTestPerson::Street),
                           String("Phone", &TTestPerson::Phone),
                           String("LastName", &TTestPerson::LastName),
                           String("FirstName", &TTestPerson::FirstName),
                           String("EMail", &TTestPerson::EMail),
                           String("Country", &TTestPerson::Country),
                           String("City", &TTestPerson::City),
                       });
    return cls;
}

// Owner is allocated here, so it always exists; SetOwner can therefore copy into it rather than
// replace it.
TTestShape::TTestShape() : FOwner(std::make_unique<TTestPerson>()) {}

// A null argument is ignored. Copying with Assign keeps the pointer returned by Owner() the same
// across loads.
void TTestShape::SetOwner(const TTestPerson* p)
{
    if (p)
        FOwner->Assign(*p);
}

void TTestShape::SetOptional(const TTestPerson* p)
{
    // Stores its own clone, or clears Optional for null, so the caller keeps ownership of the
    // argument.
    FOptional = p ? p->CloneAs<TTestPerson>() : nullptr;
}

const TReflectiveClass& TTestShape::StaticClass()
{
    static const TReflectiveClass cls = TReflectiveClass::Make<TTestShape, TReflectivePersistent>(
        "TTestShape",
        {
            Integer("Width", &TTestShape::Width),
            Integer("Color", &TTestShape::Color),
            Enumeration("Size", &TTestShape::Size, {"tsSmall", "tsMedium", "tsLarge"}),
            Boolean("Visible", &TTestShape::Visible),
            Set("Styles", &TTestShape::Styles, {"fsBold", "fsItalic", "fsUnderline"}),
            Float("Scale", &TTestShape::Scale),
            Float("Created", &TTestShape::Created),
            Int64("Big", &TTestShape::Big),
            String("Caption", &TTestShape::Caption),
            Object<TTestShape, TTestPerson>("Owner", &TTestShape::Owner, &TTestShape::SetOwner),
            Object<TTestShape, TTestPerson>("Optional", &TTestShape::Optional, &TTestShape::SetOptional),
        });
    return cls;
}

void TTestShape::AssignInnerProperties(const TReflectivePersistent& source)
{
    TReflectivePersistent::AssignInnerProperties(source);
    // The static_cast assumes the source is a TTestShape or a subclass.
    Notes = static_cast<const TTestShape&>(source).Notes;
}

void TTestShape::ReadInnerProperties(TPropertyBag& bag)
{
    TReflectivePersistent::ReadInnerProperties(bag);
    // Must read in the same order that WriteInnerProperties writes: base data first, then Notes.
    bag.ReadStringValue("Notes", Notes);
}

void TTestShape::WriteInnerProperties(TPropertyBag& bag) const
{
    TReflectivePersistent::WriteInnerProperties(bag);
    bag.WriteStringValue("Notes", Notes);
}

const TReflectiveClass& TTestShapeEx::StaticClass()
{
    // Names TTestShape as its parent and lists only the added Depth property.
    static const TReflectiveClass cls = TReflectiveClass::Make<TTestShapeEx, TTestShape>(
        "TTestShapeEx", {Integer("Depth", &TTestShapeEx::Depth)});
    return cls;
}

const TReflectiveClass& TTestShapeV2::StaticClass()
{
    // Width is published here as String, while TTestShape publishes an Integer of the same name;
    // the type-mismatch tests rely on this.
    static const TReflectiveClass cls = TReflectiveClass::Make<TTestShapeV2, TReflectivePersistent>(
        "TTestShapeV2", {
                            String("Width", &TTestShapeV2::Width),
                            Integer("Extra", &TTestShapeV2::Extra),
                            String("Caption", &TTestShapeV2::Caption),
                        });
    return cls;
}

void TTestShapeV2::WriteInnerProperties(TPropertyBag& bag) const
{
    TReflectivePersistent::WriteInnerProperties(bag);
    // Writes a fixed Notes text. There is no matching read override, so a TTestShapeV2 does not
    // read it back itself.
    bag.WriteStringValue("Notes", "v2 notes");
}

const TReflectiveClass& TTestBlob::StaticClass()
{
    // Publishes no properties, so all of its content travels as inner data.
    static const TReflectiveClass cls =
        TReflectiveClass::Make<TTestBlob, TReflectivePersistent>("TTestBlob", {});
    return cls;
}

void TTestBlob::AssignInnerProperties(const TReflectivePersistent& source)
{
    TReflectivePersistent::AssignInnerProperties(source);
    Data = static_cast<const TTestBlob&>(source).Data;
}

void TTestBlob::ReadInnerProperties(TPropertyBag& bag)
{
    TReflectivePersistent::ReadInnerProperties(bag);
    TMemoryStream target;
    // ReadStream fills a temporary memory stream, and its bytes are then copied into Data.
    bag.ReadStream("Data", target);
    Data.assign(reinterpret_cast<const char*>(target.Memory()), static_cast<std::size_t>(target.Size()));
}

void TTestBlob::WriteInnerProperties(TPropertyBag& bag) const
{
    TReflectivePersistent::WriteInnerProperties(bag);
    TMemoryStream source(Data.data(), static_cast<std::int64_t>(Data.size()));
    // WriteStream writes the source's bytes as the chunked Data block that the stream tests read.
    bag.WriteStream("Data", source);
}

void RegisterTestClasses()
{
    // Registers the library's own classes first, then the test classes.
    RegisterReflectionObjectsClasses();
    RegisterReflectiveClass(TTestPerson::StaticClass());
    RegisterReflectiveClass(TTestShape::StaticClass());
    RegisterReflectiveClass(TTestShapeEx::StaticClass());
    RegisterReflectiveClass(TTestShapeV2::StaticClass());
    RegisterReflectiveClass(TTestBlob::StaticClass());
    // The lengths of values the tests' byte-format data carries, as the
    // layers that write them register them.
    RegisterBinaryLength("FileSize", 4);
    // Binary values are registered by name with a fixed length; FontData and Points take theirs
    // from another named value.
    RegisterBinaryLength("FileDate", 8);
    RegisterBinaryLength("LastMediaId", 4);
    RegisterBinaryLength("IsEmbedded", 4);
    RegisterBinaryLength("DataSize", 4);
    RegisterBinaryLength("FontSize", 4);
    RegisterBinaryLength("FontStyles", 1);
    RegisterBinaryLengthFrom("FontData", "DataSize");
    RegisterBinaryLengthFrom("Points", "Count", 8);
}

} // namespace nocteva::testing_classes
