#pragma once
// The frame that shows the published properties of a reflective object in
// ordinary controls found by name ("txt" + property name: txtLastName shows
// LastName) and writes them back. Integers go to spin boxes, texts to edits
// and memos; other kinds are left to the frames derived from it.

#include <QWidget>

#include <string>
#include <string_view>

#include "core/persistence/ReflectionObjects.h"
#include "core/platform/Exceptions.h"

namespace nocteva {

class TGUITranslator;

class EObjectPropertiesError : public Exception {
public:
    using Exception::Exception;
};

class TfraObjectProperties : public QWidget {
public:
    // CLASSNAME names the frame's translation table (FormTables.h); the
    // frame's translator follows the program-wide language.
    TfraObjectProperties(QWidget* parent, std::string_view className);

    // Remembers the object (not owned) and shows every property, in the
    // order of the class's property list, then AfterDisplay.
    void SetObject(TReflectivePersistent* object);
    TReflectivePersistent* Object() const { return FObject; }
    // Writes every property back when each of them validates; otherwise
    // nothing is written. Returns whether it wrote.
    bool StoreObject(TReflectivePersistent& object);

    bool ReadOnly() const { return FReadOnly; }
    // Edits grey and read-only, other controls disabled (or the reverse).
    virtual void SetReadOnly(bool value);

    TGUITranslator* gtFrameTranslator;

protected:
    virtual void DisplayProperty(TReflectivePersistent& object, int index);
    virtual void AfterDisplay() {}
    virtual void StoreProperty(TReflectivePersistent& object, int index);
    virtual bool ValidateProperty(TReflectivePersistent& object, int index);

    // The control "txt" + property name; the frame's fault when missing.
    QWidget& PropertyControl(const TPropertyInfo& info) const;

private:
    TReflectivePersistent* FObject = nullptr;
    bool FReadOnly = false;
};

// The frame of the personal data of an author (TPersonalInfo).
class TfraPersonalInfo : public TfraObjectProperties {
public:
    explicit TfraPersonalInfo(QWidget* parent = nullptr);
};

} // namespace nocteva
