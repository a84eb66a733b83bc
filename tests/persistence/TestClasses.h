#pragma once
// Small reflective classes that exercise every property kind the model uses.

#include "core/persistence/ReflectionObjects.h"

#include <cstdint>
#include <memory>
#include <string>

namespace nocteva::testing_classes {

// Eight text properties, declared out of alphabetical order.
class TTestPerson : public TReflectivePersistent {
    NOCTEVA_REFLECTIVE_CLASS(TTestPerson)
public:
    std::string ZIP, Street, Phone, LastName, FirstName, EMail, Country, City;
};

enum class TTestSize { tsSmall, tsMedium, tsLarge };

class TTestShape : public TReflectivePersistent {
    NOCTEVA_REFLECTIVE_CLASS(TTestShape)
public:
    TTestShape();
    std::int32_t Width = 10;
    std::uint32_t Color = 0x00FF8000;
    TTestSize Size = TTestSize::tsMedium;
    bool Visible = true;
    std::uint32_t Styles = 0;   // set of fsBold, fsItalic, fsUnderline
    float Scale = 1.5f;         // single precision
    double Created = 0.0;
    std::int64_t Big = 0;
    std::string Caption = "shape";
    std::string Notes;          // written as inner data

    TTestPerson* Owner() const { return FOwner.get(); }
    void SetOwner(const TTestPerson* p);
    TTestPerson* Optional() const { return FOptional.get(); }
    void SetOptional(const TTestPerson* p);

    void AssignInnerProperties(const TReflectivePersistent& source) override;
    void ReadInnerProperties(TPropertyBag& bag) override;
    void WriteInnerProperties(TPropertyBag& bag) const override;

private:
    std::unique_ptr<TTestPerson> FOwner;    // always present
    std::unique_ptr<TTestPerson> FOptional; // may be none
};

// A subclass with one more property.
class TTestShapeEx : public TTestShape {
    NOCTEVA_REFLECTIVE_CLASS(TTestShapeEx)
public:
    std::int32_t Depth = 3;
};

// Same published names as TTestShape but Width is a text (a changed kind).
class TTestShapeV2 : public TReflectivePersistent {
    NOCTEVA_REFLECTIVE_CLASS(TTestShapeV2)
public:
    std::string Width = "wide";
    std::int32_t Extra = 7;
    std::string Caption;
    void WriteInnerProperties(TPropertyBag& bag) const override;
};

// An object with bulk data (media-like).
class TTestBlob : public TReflectivePersistent {
    NOCTEVA_REFLECTIVE_CLASS(TTestBlob)
public:
    std::string Data;
    void AssignInnerProperties(const TReflectivePersistent& source) override;
    void ReadInnerProperties(TPropertyBag& bag) override;
    void WriteInnerProperties(TPropertyBag& bag) const override;
};

void RegisterTestClasses();

} // namespace nocteva::testing_classes
