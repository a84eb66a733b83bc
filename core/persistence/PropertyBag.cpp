/*
 * Implements the format-independent part of TPropertyBag. Typed values are stored as little-endian
 * binaries, objects as ClassInfo, Properties and InnerProperties blocks, and streams as a size, a
 * count and numbered chunks. All of it is built on the bag's Open, block and binary or string
 * value primitives. Writing and reading mirror each other step for step, so the order of blocks
 * and value names here is the layout a reader expects. FCurrentObject and FReadingPlace track the
 * object and property in progress for error texts. Errors go to the handler given to WriteObject
 * or ReadObject, or are thrown as EPropertyBagError when there is none.
 */
#include "core/persistence/PropertyBag.h"

#include "core/platform/TextCodec.h"

#include "core/persistence/LittleEndian.h"
#include "core/platform/Streams.h"

#include <cstring>

namespace nocteva {

namespace {

// Restores the current object when a read or write of an object ends.
class TCurrentObjectScope {
public:
    // Saves the slot on construction and restores it on destruction, also when an exception leaves
    // the scope. A nested object read therefore gives back the outer current object.
    TCurrentObjectScope(const TReflectivePersistent*& slot, const TReflectivePersistent* value)
        : FSlot(slot), FSaved(slot)
    {
        FSlot = value;
    }
    ~TCurrentObjectScope() { FSlot = FSaved; }

private:
    const TReflectivePersistent*& FSlot;
    const TReflectivePersistent* FSaved;
};

} // namespace

// ---------------------------------------------------------------- errors

std::string TPropertyBag::ErrorText(const std::string& message, const char* routine) const
{
    // With routine "TPropertyBag.ReadStream", no current object and message "m", the text is
    // "Error in procedure : TPropertyBag.ReadStream, InstanceClass : , Message m". After each
    // replacement the search resumes past the 4-byte "\x00".
    std::string text = "Error in procedure : " + std::string(routine ? routine : "") +
                       ", InstanceClass : " + (FCurrentObject ? FCurrentObject->ClassName() : std::string()) +
                       ", Message " + message;
    // Names from the data may hold U+0000, where an exception's text would
    // end; it is written out instead.
    for (std::size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at + 4))
        text.replace(at, 1, "\\x00");
    return text;
}

// With no handler, the error is thrown. With one, the handler runs and control returns to the
// caller, which then returns early or carries on.
void TPropertyBag::ReportError(std::uint8_t code, const std::string& message, const char* routine)
{
    const std::string text = ErrorText(message, routine);
    if (!FOnError)
        throw EPropertyBagError(text, code, ErrorOffset());
    FOnError(*this, code, text);
}

// ---------------------------------------------------------------- default block operations

void TPropertyBag::BeginBlockRead(const std::string& name)
{
    // Reading and writing share one stack of block names: each begin pushes, and each end pops
    // through PopBlockName.
    FBlockNames.push_back(name);
}

void TPropertyBag::EndBlockRead()
{
    PopBlockName("TPropertyBag.EndBlockRead");
}

void TPropertyBag::BeginBlockWrite(const std::string& name)
{
    FBlockNames.push_back(name);
}

void TPropertyBag::EndBlockWrite()
{
    PopBlockName("TPropertyBag.EndBlockWrite");
}

// An unbalanced end is reported instead of popping, and leaves the stack empty.
void TPropertyBag::PopBlockName(const char* routine)
{
    if (FBlockNames.empty()) {
        ReportError(pbeEmptyBlockStack, "Tried to pop a block from an empty block stack", routine);
        return;
    }
    FBlockNames.pop_back();
}

// Does nothing by default.
void TPropertyBag::CheckValueLength(std::int64_t) {}

// FChunkBuffer grows to the largest count seen and is reused. The target is written only when the
// read succeeds.
bool TPropertyBag::ReadBinaryValueTo(const std::string& name, TStream& target, std::int64_t count)
{
    if (FChunkBuffer.size() < static_cast<std::size_t>(count))
        FChunkBuffer.resize(static_cast<std::size_t>(count));
    if (!ReadBinaryValue(name, FChunkBuffer.data(), count))
        return false;
    target.WriteBuffer(FChunkBuffer.data(), count);
    return true;
}

void TPropertyBag::WriteBinaryValueFrom(const std::string& name, TStream& source, std::int64_t count)
{
    if (FChunkBuffer.size() < static_cast<std::size_t>(count))
        FChunkBuffer.resize(static_cast<std::size_t>(count));
    source.ReadBuffer(FChunkBuffer.data(), count);
    WriteBinaryValue(name, FChunkBuffer.data(), count);
}

// Any exception from ending the block is swallowed, so an earlier error stays the one reported.
void TPropertyBag::EndBlockReadQuietly() noexcept
{
    try {
        EndBlockRead();
    } catch (...) {
        // Already on an error path; the first error is the one that counts.
    }
}

// ---------------------------------------------------------------- typed values

bool TPropertyBag::ReadLittleEndian(const std::string& name, std::uint64_t& bits, int size)
{
    std::uint8_t b[8];
    // size must be at most 8, the width of b.
    if (!ReadBinaryValue(name, b, size))
        return false;
    bits = GetLittleEndian(b, size);
    return true;
}

void TPropertyBag::WriteLittleEndian(const std::string& name, std::uint64_t bits, int size)
{
    std::uint8_t b[8];
    PutLittleEndian(b, bits, size);
    WriteBinaryValue(name, b, size);
}

bool TPropertyBag::ReadIntegerValue(const std::string& name, std::int32_t& value)
{
    std::uint64_t bits = 0;
    if (!ReadLittleEndian(name, bits, 4))
        return false;
    // Going through uint32 restores the sign: stored bytes FF FF FF FF give -1.
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    return true;
}

void TPropertyBag::WriteIntegerValue(const std::string& name, std::int32_t value)
{
    WriteLittleEndian(name, static_cast<std::uint32_t>(value), 4);
}

bool TPropertyBag::ReadFloatValue(const std::string& name, double& value)
{
    std::uint64_t bits = 0;
    if (!ReadLittleEndian(name, bits, 8))
        return false;
    std::memcpy(&value, &bits, 8);
    return true;
}

void TPropertyBag::WriteFloatValue(const std::string& name, double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    WriteLittleEndian(name, bits, 8);
}

bool TPropertyBag::ReadInt64Value(const std::string& name, std::int64_t& value)
{
    std::uint64_t bits = 0;
    if (!ReadLittleEndian(name, bits, 8))
        return false;
    value = static_cast<std::int64_t>(bits);
    return true;
}

void TPropertyBag::WriteInt64Value(const std::string& name, std::int64_t value)
{
    WriteLittleEndian(name, static_cast<std::uint64_t>(value), 8);
}

bool TPropertyBag::ReadBooleanValue(const std::string& name, bool& value)
{
    std::int32_t v = 0;
    if (!ReadIntegerValue(name, v))
        return false;
    // Any nonzero value reads as true; writing stores 0 or 1 in 4 bytes.
    value = v != 0;
    return true;
}

void TPropertyBag::WriteBooleanValue(const std::string& name, bool value)
{
    WriteIntegerValue(name, value ? 1 : 0);
}

// ---------------------------------------------------------------- writing objects

void TPropertyBag::WriteObject(const TReflectivePersistent* obj, const TPropertyBagErrorEvent& onError)
{
    // Writes ClassInfo with IsNIL, ClassName and PropertyCount. A nil object gets ClassInfo
    // holding only IsNIL 1 and nothing more. A present object continues with one Properties block
    // per property and then an InnerProperties block.
    FOnError = onError;
    TCurrentObjectScope scope(FCurrentObject, obj);
    if (!Open(true)) {
        ReportError(pbeCannotOpen, "TPropertyBag.WriteObject : bag could not be opened", "TPropertyBag.WriteObject");
        return;
    }
    BeginBlockWrite("ClassInfo");
    WriteIntegerValue("IsNIL", obj ? 0 : 1);
    if (obj) {
        WriteStringValue("ClassName", obj->ClassName());
        WriteIntegerValue("PropertyCount", obj->PropertyCount());
    }
    EndBlockWrite();
    if (!obj)
        return;
    BeginBlockWrite("Properties");
    for (int i = 0; i < obj->PropertyCount(); ++i)
        WriteProperty(*obj, i);
    EndBlockWrite();
    BeginBlockWrite("InnerProperties");
    obj->WriteInnerProperties(*this);
    EndBlockWrite();
}

void TPropertyBag::WriteObjectValue(const std::string& name, const TReflectivePersistent* obj)
{
    // Passes the current handler on, so WriteObject's reassignment of FOnError leaves it unchanged
    // for the nested object.
    const TPropertyBagErrorEvent handler = FOnError;
    BeginBlockWrite(name);
    WriteObject(obj, handler);
    EndBlockWrite();
}

void TPropertyBag::WriteProperty(const TReflectivePersistent& obj, int index)
{
    const TPropertyInfo& p = obj.PropertyInfo(index);
    BeginBlockWrite(p.Name);
    // The kind is stored as its integer value. ReadProperty compares it before reading Value.
    WriteIntegerValue("Type", static_cast<std::int32_t>(p.Kind));
    WritePropertyValue(obj, index);
    EndBlockWrite();
}

void TPropertyBag::WritePropertyValue(const TReflectivePersistent& obj, int index)
{
    static const char* const routine = "TPropertyBag.WritePropertyValue";
    const TPropertyInfo& p = obj.PropertyInfo(index);
    switch (p.Kind) {
    case TPropertyKind::tkUnknown:
    case TPropertyKind::tkArray:
    case TPropertyKind::tkRecord:
    case TPropertyKind::tkInterface:
        ReportError(pbeUnsupportedDataType, "TPropertyBag.WritePropertyValue : unsupported datatype", routine);
        return;
    case TPropertyKind::tkInteger:
        // Only the low 32 bits are stored: 4294967301 (2^32 + 5) is written as 5.
        WriteIntegerValue("Value", static_cast<std::int32_t>(static_cast<std::uint32_t>(obj.GetPropertyValue(index).AsInt64())));
        return;
    case TPropertyKind::tkFloat:
        WriteFloatValue("Value", obj.GetPropertyValue(index).AsDouble());
        return;
    case TPropertyKind::tkInt64:
        WriteInt64Value("Value", obj.GetPropertyValue(index).AsInt64());
        return;
    // A dynamic array writes only its Type.
    case TPropertyKind::tkDynArray:
        return;
    case TPropertyKind::tkClass:
        // A class property naming a foreign class is refused.
        if (!p.ForeignClassName.empty()) {
            ReportError(pbeUnsupportedObjectClass,
                        "TPropertyBag.WritePropertyValue : unsupportet object property class : " + p.ForeignClassName,
                        routine);
            return;
        }
        WriteObjectValue("Value", obj.GetObjectProperty(index));
        return;
    default:
        // Kinds after tkDynArray are refused; the remaining kinds are written as text.
        if (static_cast<int>(p.Kind) > static_cast<int>(TPropertyKind::tkDynArray)) {
            ReportError(pbeUnsupportedDataType, "TPropertyBag.WritePropertyValue : unsupported datatype", routine);
            return;
        }
        WriteStringValue("Value", obj.GetPropertyValue(index).AsString());
        return;
    }
}

// ---------------------------------------------------------------- reading objects

bool TPropertyBag::ReadObject(std::unique_ptr<TReflectivePersistent>& obj, const TPropertyBagErrorEvent& onError)
{
    // An existing object is read into in place. Otherwise a new one is created and handed back
    // through obj.
    if (obj)
        return AnnotatedRead(obj.get(), nullptr, onError);
    return AnnotatedRead(nullptr, &obj, onError);
}

bool TPropertyBag::ReadObject(TReflectivePersistent& obj, const TPropertyBagErrorEvent& onError)
{
    return AnnotatedRead(&obj, nullptr, onError);
}

bool TPropertyBag::AnnotatedRead(TReflectivePersistent* given, std::unique_ptr<TReflectivePersistent>* created,
                                 const TPropertyBagErrorEvent& onError)
{
    try {
        // Only the innermost failing read records a place and offset. Outer reads see them already
        // set and rethrow unchanged.
        return DoReadObject(given, created, onError);
    } catch (Exception& e) {
        // The innermost read that sees the failure names the place.
        if (e.ReadingPlace().empty() && e.ReadingOffset() < 0)
            e.SetReadingPlace(ReadingPlace(), ErrorOffset());
        throw;
    }
}

std::string TPropertyBag::ReadingPlace() const
{
    // An empty ClassName means no object is being read, so there is no place to name.
    const TReadingPlace& p = FReadingPlace;
    if (p.ClassName.empty())
        return {};
    // Names come from the data: cut, so a damaged one stays readable.
    const std::string cls = PrintableText(p.ClassName, 64);
    if (p.Inner)
        return "the inner data of a " + cls;
    if (!p.Property.empty())
        return "property \"" + PrintableText(p.Property, 64) + "\" of a " + cls;
    return "an object of class " + cls;
}

void TPropertyBag::ReadObjectValue(const std::string& name, std::unique_ptr<TReflectivePersistent>& obj)
{
    ReadObjectValueBlock(name, obj ? obj.get() : nullptr, obj ? nullptr : &obj);
}

void TPropertyBag::ReadObjectValue(const std::string& name, TReflectivePersistent& obj)
{
    ReadObjectValueBlock(name, &obj, nullptr);
}

void TPropertyBag::ReadObjectValueBlock(const std::string& name, TReflectivePersistent* given,
                                        std::unique_ptr<TReflectivePersistent>* created)
{
    // The handler is captured before DoReadObject reassigns FOnError, so the nested read reports
    // through the same handler.
    const TPropertyBagErrorEvent handler = FOnError;
    BeginBlockRead(name);
    TBlockReadGuard guard(*this);
    DoReadObject(given, created, handler);
    guard.Close();
}

bool TPropertyBag::DoReadObject(TReflectivePersistent* given, std::unique_ptr<TReflectivePersistent>* created,
                                const TPropertyBagErrorEvent& onError)
{
    static const char* const routine = "TPropertyBag.ReadObject";
    FOnError = onError;
    TCurrentObjectScope scope(FCurrentObject, given);
    if (!Open(false))
        return false;

    // Saved here and restored at the end, so after a nested object the place names the outer
    // object again.
    const TReadingPlace outerPlace = FReadingPlace;
    std::unique_ptr<TReflectivePersistent> fresh;
    TReflectivePersistent* target = given;
    std::int32_t isNil = 0;
    std::int32_t propertyCount = 0;

    BeginBlockRead("ClassInfo");
    {
        TBlockReadGuard guard(*this);
        ReadIntegerValue("IsNIL", isNil);
        if (isNil == 0) {
            std::string className;
            ReadStringValue("ClassName", className);
            FReadingPlace = {className, {}, false};
            // Without a given object, the class is looked up by name and created. FCurrentObject
            // switches to the new object so that error texts name it.
            if (!target) {
                if (const TReflectiveClass* cls = FindReflectiveClass(className)) {
                    fresh = cls->Create();
                    target = fresh.get();
                    FCurrentObject = target;
                } else {
                    ReportError(pbeUnknownClass, "TPropertyBag.ReadObject : unkown class " + className, routine);
                }
            }
            // A class mismatch is reported, but reading still proceeds into the target.
            if (target && className != target->ClassName())
                ReportError(pbeClassNameMismatch,
                            "TPropertyBag.ReadObject : classnames do not match : " + className + ", " +
                                target->ClassName(),
                            routine);
            ReadIntegerValue("PropertyCount", propertyCount);
        }
        guard.Close();
    }

    // A nil object has only ClassInfo, so the other two blocks are not opened.
    if (isNil == 0) {
        // Without an object (unknown class) the stored blocks are skipped.
        BeginBlockRead("Properties");
        {
            TBlockReadGuard guard(*this);
            if (target)
                for (std::int32_t k = 0; k < propertyCount; ++k)
                    ReadProperty(*target);
            guard.Close();
        }
        // From here on, error places name the inner data rather than a property.
        FReadingPlace.Property.clear();
        FReadingPlace.Inner = true;
        BeginBlockRead("InnerProperties");
        {
            TBlockReadGuard guard(*this);
            if (target)
                target->ReadInnerProperties(*this);
            guard.Close();
        }
    }

    FReadingPlace = outerPlace;
    // The created object is handed over only after every block was read without an exception. If
    // an exception is thrown, fresh frees it.
    if (created && fresh)
        *created = std::move(fresh);
    return true;
}

void TPropertyBag::ReadProperty(TReflectivePersistent& obj)
{
    static const char* const routine = "TPropertyBag.ReadProperty";
    // A property is matched by the name of the next block, not by its position, so stored order
    // may differ from the class's order. Unknown names are reported.
    const std::string name = ReadNextBlock();
    TBlockReadGuard guard(*this);
    FReadingPlace.Property = name;
    FReadingPlace.Inner = false;
    int index = -1;
    if (obj.IndexOfProperty(name, index)) {
        std::int32_t type = -1;
        ReadIntegerValue("Type", type);
        // Only the low byte of Type is compared: a Type of 261 (0x105) matches a kind of 5.
        if ((type & 0xFF) == static_cast<int>(obj.PropertyInfo(index).Kind))
            ReadPropertyValue(obj, index);
        else
            ReportError(pbeDataTypeMismatch, "data type mismatch", routine);
    } else {
        ReportError(pbePropertyNotFound, "TPropertyBag.ReadProperty : property not found", routine);
    }
    guard.Close();
    FReadingPlace.Property.clear();
}

void TPropertyBag::ReadPropertyValue(TReflectivePersistent& obj, int index)
{
    static const char* const routine = "TPropertyBag.ReadPropertyValue";
    const TPropertyInfo& p = obj.PropertyInfo(index);
    switch (p.Kind) {
    case TPropertyKind::tkUnknown:
    case TPropertyKind::tkArray:
    case TPropertyKind::tkRecord:
    case TPropertyKind::tkInterface:
        ReportError(pbeUnsupportedDataType, "TPropertyBag.ReadPropertyValue : unsupported datatype", routine);
        return;
    case TPropertyKind::tkInteger: {
        std::int32_t v = 0;
        if (ReadIntegerValue("Value", v))
            obj.SetPropertyValue(index, TVariant(v));
        return;
    }
    case TPropertyKind::tkFloat: {
        double v = 0;
        if (ReadFloatValue("Value", v))
            obj.SetPropertyValue(index, TVariant(v));
        return;
    }
    case TPropertyKind::tkInt64: {
        std::int64_t v = 0;
        if (ReadInt64Value("Value", v))
            obj.SetPropertyValue(index, TVariant(v));
        return;
    }
    case TPropertyKind::tkDynArray:
        return;
    case TPropertyKind::tkClass: {
        if (!p.ForeignClassName.empty()) {
            ReportError(pbeUnsupportedObjectClass,
                        "TPropertyBag.ReadPropertyValue : unsupportet object property class : " + p.ForeignClassName,
                        routine);
            return;
        }
        // An existing child object is read into in place. Otherwise the stored class is created
        // into a temporary and passed to the setter.
        if (TReflectivePersistent* current = obj.GetObjectProperty(index)) {
            ReadObjectValue("Value", *current);
        } else {
            // Read the stored class into a temporary and let the setter copy it.
            std::unique_ptr<TReflectivePersistent> temp;
            ReadObjectValue("Value", temp);
            obj.SetObjectProperty(index, temp.get());
        }
        return;
    }
    default: {
        if (static_cast<int>(p.Kind) > static_cast<int>(TPropertyKind::tkDynArray)) {
            ReportError(pbeUnsupportedDataType, "TPropertyBag.ReadPropertyValue : unsupported datatype", routine);
            return;
        }
        std::string text;
        if (ReadStringValue("Value", text))
            obj.SetPropertyValue(index, TVariant(text));
        return;
    }
    }
}

// ---------------------------------------------------------------- stream data

void TPropertyBag::WriteStream(const std::string& name, TStream& source)
{
    // The chunk count rounds up. A size of 0 writes a BufferCount of 0 and no chunks; a size of
    // one chunk plus one byte writes 2 chunks.
    const std::int64_t size = source.Size();
    const std::int64_t chunks = size / StreamChunkSize + (size % StreamChunkSize ? 1 : 0);
    BeginBlockWrite(name);
    WriteInt64Value("StreamSize", size);
    WriteIntegerValue("BufferCount", static_cast<std::int32_t>(chunks));
    std::int64_t remaining = size;
    for (std::int64_t n = 0; remaining > 0; ++n) {
        const auto length = static_cast<std::int32_t>(remaining < StreamChunkSize ? remaining : StreamChunkSize);
        const std::string digits = std::to_string(n);
        WriteIntegerValue("BufferSize" + digits, length);
        WriteBinaryValueFrom("BufferData" + digits, source, length);
        remaining -= length;
    }
    EndBlockWrite();
}

// Chunks are read in order until BufferCount is reached, and each is appended to the target. A
// negative length, or one over StreamChunkSize, stops reading. Any shortfall against StreamSize is
// reported once, after the loop.
void TPropertyBag::ReadStream(const std::string& name, TStream& target)
{
    static const char* const routine = "TPropertyBag.ReadStream";
    static const char* const message = "TPropertyBag.ReadStream : Error while reading stream";
    BeginBlockRead(name);
    TBlockReadGuard guard(*this);
    std::int64_t expected = 0;
    std::int32_t count = 0;
    ReadInt64Value("StreamSize", expected);
    ReadIntegerValue("BufferCount", count);
    // The target takes the room for the content ahead, as far as the block
    // can hold it (a stated size is not trusted beyond that).
    if (expected > 0 && expected <= BytesLeftInBlock())
        target.Reserve(expected);
    bool broken = false;
    // Counted up from zero: a stated size near the ends of its range must
    // not be counted down.
    std::int64_t received = 0;
    for (std::int32_t n = 0; n < count; ++n) {
        const std::string digits = std::to_string(n);
        std::int32_t length = 0;
        ReadIntegerValue("BufferSize" + digits, length);
        if (length < 0 || length > StreamChunkSize) {
            // A chunk never holds more than the buffer; the rest of the
            // block is not trusted.
            broken = true;
            break;
        }
        if (ReadBinaryValueTo("BufferData" + digits, target, length))
            received += length;
    }
    // Chunks that fail to read count as missing, so the received total no longer matches
    // StreamSize.
    if (broken || received != expected)
        ReportError(pbeStreamError, message, routine);
    guard.Close();
}

} // namespace nocteva
