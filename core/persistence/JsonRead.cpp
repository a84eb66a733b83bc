// Reading JSON into a bag's item tree, checking every value against what
// the byte format can hold.

#include "core/persistence/JsonPropertyBag.h"

#include "core/persistence/ByteFormatScanner.h"
#include "core/persistence/JsonBagForm.h"
#include "core/platform/Streams.h"
#include "core/platform/TextCodec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>

namespace nocteva {

using namespace bag;
using namespace jsonform;

namespace {

// Turns the parsed JSON into items, checking every value against what the
// byte format can hold.
class TJsonExpander {
public:
    // Keeps a reference to the document, so every item is added straight to its Items. The folder
    // name is kept as a copy. The folder itself is opened only when the first "$file" or "$stream"
    // is met.
    TJsonExpander(TBagDocument& document, std::string folder) : FDocument(document), FFolder(std::move(folder)) {}

    // The top level takes one of three shapes. An array is read as objects in a row, each one an
    // object or null. An object whose only member is "$items" is read as raw contents. Anything
    // else is read as one object. An object with "$class" and "$items" side by side is therefore
    // read as an object, and "$items" is then read as a property name.
    void Document(const TJsonValue& root)
    {
        // An empty array would leave no items at all, so it is refused here rather than written as
        // an empty file.
        if (root.Kind == TJsonValue::TKind::Array) {
            if (root.Children.empty())
                Fail(root, "the array holds no object");
            for (const TJsonValue& v : root.Children)
                ObjectValue(v, FDocument.Items, 0);
        } else if (root.Kind == TJsonValue::TKind::Object && root.Children.size() == 1 &&
                   root.Children[0].Key == "$items") {
            // Raw contents are built with no "$class" check, so whether they form objects is left
            // to TopLevelFault below.
            Contents(root.Children[0], FDocument.Items, 0);
            if (FDocument.Items.empty())
                Fail(root, "the document holds no items");
        } else {
            ObjectValue(root, FDocument.Items, 0);
        }
        // What is written must read back as objects, as every reader takes
        // the top level.
        if (const auto fault = TopLevelFault(FDocument.Items)) {
            // Expected names the block the reader wants at that point.
            const std::string expected = "block \"" + fault->Expected + "\"";
            // When Index still lies inside the items, some other item stands where the block
            // should be. Otherwise the items ran out, and the fault is reported at the ClassInfo
            // item that begins the incomplete object.
            if (fault->Index < FDocument.Items.size()) {
                const TBagItem& item = FDocument.Items[fault->Index];
                throw EJsonBagError("expected " + expected + " of an object, found \"" + item.Name + "\"", item.Line,
                                    item.Column);
            }
            const TBagItem& info = FDocument.Items[fault->ObjectIndex];
            throw EJsonBagError("the object that begins here has no " + expected, info.Line, info.Column);
        }
    }

private:
    // Every refusal goes through here, so each message carries the line and column of the JSON
    // value that caused it.
    [[noreturn]] static void Fail(const TJsonValue& v, const std::string& message)
    {
        throw EJsonBagError(message, v.Line, v.Column);
    }

    // Depth counts block levels below the top. A depth equal to MaxBlockDepth passes; one more is
    // refused before the block is built.
    static void CheckDepth(const TJsonValue& v, int depth)
    {
        if (depth > MaxBlockDepth)
            Fail(v, "blocks nested more than " + std::to_string(MaxBlockDepth) + " deep");
    }

    // Texts are stored in code page 1252; one that it cannot hold is refused
    // rather than changed.
    static std::string StoredText(const TJsonValue& v, const std::string& text)
    {
        // The text is converted to code page 1252 and back. If any character does not come back
        // the same, the two UTF-8 strings differ and the text is refused.
        if (Cp1252ToUtf8(Utf8ToCp1252(text)) != text)
            Fail(v, "the text \"" + text + "\" holds characters that code page 1252 cannot store");
        return text;
    }

    // Keys that begin with "$" belong to the format. A doubled "$$" is the escape for a stored
    // name: "$$Tag" yields the stored name "$Tag". Any other "$" key that reaches here, including
    // a bare "$" or a "$hex" that shares its object with other members, is unknown and refused.
    static std::string DataName(const TJsonValue& v)
    {
        if (!v.Key.empty() && v.Key[0] == '$') {
            if (v.Key.size() > 1 && v.Key[1] == '$')
                return StoredText(v, v.Key.substr(1));
            Fail(v, "unknown key \"" + v.Key + "\" (a stored name beginning with '$' is written as \"$" + v.Key +
                        "\")");
        }
        return StoredText(v, v.Key);
    }

    // This matches only an object with exactly that one member. {"$hex": "00", "x": 1} is not a
    // hex value, so it is read as contents, where DataName then refuses "$hex".
    static const TJsonValue* Single(const TJsonValue& v, std::string_view key)
    {
        if (v.Kind == TJsonValue::TKind::Object && v.Children.size() == 1 && v.Children[0].Key == key)
            return &v.Children[0];
        return nullptr;
    }

    // A number written with a fraction or exponent is refused even when its value is whole: 2.0
    // and 2e0 both fail. The range is inclusive at both ends.
    static std::int64_t Integer(const TJsonValue& v, std::int64_t low, std::int64_t high, const char* what)
    {
        std::int64_t n = 0;
        // The Fraction flag comes from the JSON reader and marks a number written with a fraction
        // or an exponent.
        if (v.Kind != TJsonValue::TKind::Number || v.Fraction)
            Fail(v, std::string("expected ") + what + ", found " + (v.Fraction ? "a number with a fraction" : JsonKindName(v.Kind)));
        const auto result = std::from_chars(v.Text.data(), v.Text.data() + v.Text.size(), n);
        // from_chars reports an error for values beyond int64, and the range check then narrows
        // the result further. For a 32-bit integer the range runs from the int32 minimum to the
        // uint32 maximum, so -1 and 4294967295 both pass.
        if (result.ec != std::errc() || n < low || n > high)
            Fail(v, "the number " + v.Text + " does not fit " + what);
        return n;
    }

    // Unlike Integer, this also takes numbers written without a fraction, so a value of a floating
    // kind may be written as 3.
    static double Double(const TJsonValue& v)
    {
        if (v.Kind != TJsonValue::TKind::Number)
            Fail(v, std::string("expected a floating-point number, found ") + JsonKindName(v.Kind));
        double d = 0;
        const auto result = std::from_chars(v.Text.data(), v.Text.data() + v.Text.size(), d);
        // Values beyond double range, such as 1e400, are refused here: either from_chars reports
        // an error or the result is not finite.
        if (result.ec != std::errc() || !std::isfinite(d))
            Fail(v, "the number " + v.Text + " does not fit a double");
        return d;
    }

    static std::uint64_t DoubleBits(double d)
    {
        std::uint64_t bits;
        // The double's 8 bytes are copied unchanged, with no numeric conversion, so the stored
        // bits are those of the parsed value.
        std::memcpy(&bits, &d, 8);
        return bits;
    }

    // Each byte is read from two hexadecimal digits, in either case: "0aFF" gives the bytes 0x0a
    // and 0xff. An empty string gives zero bytes and is accepted.
    static std::vector<std::uint8_t> HexBytes(const TJsonValue& v)
    {
        if (v.Kind != TJsonValue::TKind::String || v.Text.size() % 2)
            Fail(v, "expected a string of an even number of hexadecimal digits");
        std::vector<std::uint8_t> bytes(v.Text.size() / 2);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            unsigned b = 0;
            // Parsing is limited to a two-character window, so each byte comes from exactly its
            // own pair.
            const auto result = std::from_chars(v.Text.data() + 2 * i, v.Text.data() + 2 * i + 2, b, 16);
            // The end-pointer check requires both characters of the pair to be consumed. A pair
            // like "a " or "a-" would otherwise stop after one digit and be taken as valid.
            if (result.ec != std::errc() || result.ptr != v.Text.data() + 2 * i + 2)
                Fail(v, "expected a string of an even number of hexadecimal digits");
            bytes[i] = static_cast<std::uint8_t>(b);
        }
        return bytes;
    }

    // A file beside the JSON: one plain file name, a regular file inside the
    // folder (no path, no link).
    std::pair<int, std::int64_t> File(const TJsonValue& v)
    {
        // Returns the index the document gives the file source, together with the file's size,
        // which becomes the item's length.
        if (v.Kind != TJsonValue::TKind::String)
            Fail(v, "expected a file name");
        const std::string& name = v.Text;
        // The pattern string is built with an explicit length of 3. This keeps the NUL character
        // in it; a plain literal would end at the NUL, and names holding one would pass.
        if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
            Fail(v, "\"" + name + "\" is not a plain file name inside the folder beside the JSON file");
        if (FFolder.empty())
            Fail(v, "the file \"" + name + "\" cannot be read: this text has no folder beside it");
        // The folder is opened once and every name inside it is opened (and
        // checked) there, so neither a folder nor a file swapped for a link
        // after the check leads outside.
        if (!FFolderHandle) {
            try {
                // The handle is shared with the document through AddFileSource, so the document
                // can go on reading the files through this same handle after the expander is gone.
                FFolderHandle = std::make_shared<const TFolderHandle>(FFolder);
            } catch (const EFOpenError& e) {
                // A folder that cannot be opened is reported at the first reference to a file in
                // it, and the whole parse ends there.
                Fail(v, "the file \"" + name + "\" cannot be read: " + e.Message());
            }
        }
        TFileIdentity identity;
        try {
            // OpenRegularFile refuses anything that is not a regular file directly inside the
            // folder, and fills identity, including its Size.
            FFolderHandle->OpenRegularFile(name, &identity);
        } catch (const EFOpenError& e) {
            Fail(v, e.Message());
        }
        // The name and identity go to the document together with the handle. The bytes are not
        // read here, so the item holds a source and a length instead of Bytes.
        return {FDocument.AddFileSource(FFolderHandle, name, identity), identity.Size};
    }

    // An object (or null) at v, as the items WriteObject writes.
    void ObjectValue(const TJsonValue& v, std::vector<TBagItem>& out, int depth)
    {
        // An object always sits one block level below its caller, in its ClassInfo block, so it is
        // checked at depth + 1.
        CheckDepth(v, depth + 1);
        TBagItem info = BlockItem("ClassInfo");
        // This position is what Document reports when the object turns out incomplete.
        info.Line = v.Line;
        info.Column = v.Column;
        // A null object is written as a ClassInfo block holding only IsNIL = 1. No Properties or
        // InnerProperties blocks follow it.
        if (v.Kind == TJsonValue::TKind::Null) {
            info.Items.push_back(BinaryItem("IsNIL", 1, 4));
            out.push_back(std::move(info));
            return;
        }
        if (v.Kind != TJsonValue::TKind::Object)
            Fail(v, std::string("expected an object ({\"$class\": ...}) or null, found ") + JsonKindName(v.Kind));
        const TJsonValue* className = nullptr;
        const TJsonValue* inner = nullptr;
        // The first pass only finds "$class" and "$inner" and refuses duplicates. Properties are
        // read in a second pass, so their order in the JSON is kept wherever "$class" stands among
        // them.
        for (const TJsonValue& m : v.Children) {
            if (m.Key == "$class" || m.Key == "$inner") {
                const TJsonValue*& slot = m.Key == "$class" ? className : inner;
                if (slot)
                    Fail(m, "\"" + m.Key + "\" given twice");
                slot = &m;
            }
        }
        if (!className)
            Fail(v, "an object needs its class name in \"$class\"");
        if (className->Kind != TJsonValue::TKind::String)
            Fail(*className, "the class name must be a string");
        const std::string name = StoredText(*className, className->Text);
        if (!IsRegisteredClass(name))
            Fail(*className, "the class " + name +
                                 " is not registered; an object of a class this program does not know is given in "
                                 "full, as its blocks {\"ClassInfo\": ..., \"Properties\": ..., "
                                 "\"InnerProperties\": ...}");
        // Properties are built before ClassInfo is filled in, because PropertyCount must hold
        // their number.
        TBagItem properties = BlockItem("Properties");
        for (const TJsonValue& m : v.Children)
            if (m.Key != "$class" && m.Key != "$inner")
                Property(name, m, properties.Items, depth + 1);
        info.Items.push_back(BinaryItem("IsNIL", 0, 4));
        TBagItem classNameItem;
        classNameItem.Sort = TBagItem::TSort::String;
        classNameItem.Name = "ClassName";
        classNameItem.Text = name;
        info.Items.push_back(std::move(classNameItem));
        info.Items.push_back(BinaryItem("PropertyCount", static_cast<std::uint32_t>(properties.Items.size()), 4));
        // InnerProperties is always written, left empty when "$inner" is absent, so every object
        // that is not null yields exactly three blocks.
        TBagItem innerBlock = BlockItem("InnerProperties");
        if (inner)
            Contents(*inner, innerBlock.Items, depth + 1);
        out.push_back(std::move(info));
        out.push_back(std::move(properties));
        out.push_back(std::move(innerBlock));
    }

    void Property(const std::string& className, const TJsonValue& v, std::vector<TBagItem>& out, int depth)
    {
        // Each property becomes a block named by its key. The block holds the registered kind as
        // "Type" and then a "Value". A "$block" value skips the registry and gives the block's
        // items in full.
        TBagItem block = BlockItem(DataName(v));
        block.Line = v.Line;
        block.Column = v.Column;
        CheckDepth(v, depth + 1);
        if (const TJsonValue* raw = Single(v, "$block")) {
            Contents(*raw, block.Items, depth + 1);
            out.push_back(std::move(block));
            return;
        }
        const TPropertyInfo* info = RegisteredProperty(className, block.Name);
        if (!info)
            Fail(v, "the class " + className + " has no property \"" + block.Name +
                        "\"; give it in full as {\"$block\": ...}");
        const int kind = static_cast<int>(info->Kind);
        block.Items.push_back(BinaryItem("Type", static_cast<std::uint32_t>(kind), 4));
        const std::string what = "property \"" + block.Name + "\" of " + className + " (" + KindText(kind) + ")";
        const TJsonValue* hex = Single(v, "$hex");
        // Kind 1 is read as a 4-byte integer, kind 16 as an 8-byte integer, and kind 4 as a
        // double. Any of them may also be given as "$hex" of exactly 4 bytes for kind 1, or 8
        // bytes for the other two.
        if (kind == 1 || kind == 4 || kind == 16) {
            const int size = kind == 1 ? 4 : 8;
            TBagItem value;
            if (hex) {
                value.Sort = TBagItem::TSort::Binary;
                value.Name = "Value";
                value.Bytes = HexBytes(*hex);
                if (static_cast<int>(value.Bytes.size()) != size)
                    Fail(*hex, what + " takes " + std::to_string(size) + " bytes");
            } else if (kind == 1) {
                value = BinaryItem("Value", static_cast<std::uint64_t>(Integer(v, std::numeric_limits<std::int32_t>::min(),
                                                                              std::numeric_limits<std::uint32_t>::max(),
                                                                              "a 32-bit integer")),
                                   4);
            } else if (kind == 16) {
                value = BinaryItem("Value", static_cast<std::uint64_t>(Integer(v, std::numeric_limits<std::int64_t>::min(),
                                                                              std::numeric_limits<std::int64_t>::max(),
                                                                              "a 64-bit integer")),
                                   8);
            } else {
                value = BinaryItem("Value", DoubleBits(Double(v)), 8);
            }
            block.Items.push_back(std::move(value));
        } else if (kind == 7) {
            // Kind 7 stores an object, or null, inside a "Value" block. This puts the object two
            // levels below the property's parent, hence depth + 2.
            TBagItem value = BlockItem("Value");
            ObjectValue(v, value.Items, depth + 2);
            block.Items.push_back(std::move(value));
        } else if (KindWithoutValue(kind)) {
            // A kind without a value stores only "Type", and its JSON must be null.
            if (v.Kind != TJsonValue::TKind::Null)
                Fail(v, what + " has no value; write null");
        } else {
            if (v.Kind != TJsonValue::TKind::String)
                Fail(v, what + " takes a string, found " + JsonKindName(v.Kind));
            // The text is checked first against what the property's reader can convert, and then
            // for whether code page 1252 can store it.
            CheckPropertyText(*info, v, what);
            TBagItem value;
            value.Sort = TBagItem::TSort::String;
            value.Name = "Value";
            value.Text = StoredText(v, v.Text);
            block.Items.push_back(std::move(value));
        }
        out.push_back(std::move(block));
    }

    // A text the reader converts (enumeration values, set elements, the
    // number of a character) must convert.
    static void CheckPropertyText(const TPropertyInfo& info, const TJsonValue& v, const std::string& what)
    {
        // An empty string from PropertyTextError means the text is accepted.
        const std::string error = PropertyTextError(info, v.Text);
        if (!error.empty())
            Fail(v, what + " cannot take \"" + v.Text + "\": " + error);
    }

    // A block's items from a JSON object.
    void Contents(const TJsonValue& v, std::vector<TBagItem>& out, int depth)
    {
        // Items are added in JSON order. Each one is checked against the items already in out, so
        // a length check can only look at siblings that come before it.
        CheckDepth(v, depth);
        if (v.Kind != TJsonValue::TKind::Object)
            Fail(v, std::string("expected an object of named items, found ") + JsonKindName(v.Kind));
        for (const TJsonValue& m : v.Children) {
            TBagItem item;
            item.Name = DataName(m);
            item.Line = m.Line;
            item.Column = m.Column;
            Item(m, item, depth);
            CheckFixedLength(m, item);
            CheckStatedLength(m, item, out);
            out.push_back(std::move(item));
        }
    }

    // A value whose length an earlier value of its block states ("FontData"
    // after "DataSize") is read as that many bytes: any other length would
    // cut it or misalign every reader.
    static void CheckStatedLength(const TJsonValue& v, const TBagItem& item, const std::vector<TBagItem>& before)
    {
        // Only binary items whose name states a length source are checked. Others return at once.
        const auto source = BinaryLengthFrom(item.Name);
        if (item.Sort != TBagItem::TSort::Binary || !source)
            return;
        // The search runs backwards, so the nearest earlier 4-byte item with the size name is the
        // one used.
        const auto size = std::find_if(before.rbegin(), before.rend(), [&](const TBagItem& b) {
            return IsBinary(b, source->SizeName, 4);
        });
        if (size == before.rend())
            return; // the reader finds no size where it expects one: the read back refuses it
        // The stated value is multiplied by the factor for its name. With a size of 10 and a
        // factor of 2, the item must hold exactly 20 bytes.
        const std::int64_t stated = static_cast<std::int64_t>(Int32Of(*size)) * source->Factor;
        if (stated != item.BinaryLength())
            Fail(v, "\"" + item.Name + "\" holds " + std::to_string(item.BinaryLength()) + " bytes, but \"" +
                        size->Name + "\" before it states " + std::to_string(stated));
    }

    // A list's items ("_Items", as every object list stores them): the count,
    // then that many items. JSON gives members no order of meaning, so a
    // count that stands after the items is stored before them, where every
    // reader takes it; a count that differs from the items would lose items
    // or stop the reader, and is refused.
    static void ListItems(const TJsonValue& v, TBagItem& list)
    {
        // Only the first 4-byte "Count" is taken. Only Block items are counted as list items, so
        // other values in the list do not change the count.
        auto count = std::find_if(list.Items.begin(), list.Items.end(),
                                  [](const TBagItem& i) { return IsBinary(i, "Count", 4); });
        const auto items = std::count_if(list.Items.begin(), list.Items.end(),
                                         [](const TBagItem& i) { return i.Sort == TBagItem::TSort::Block; });
        if (count == list.Items.end()) {
            if (items > 0)
                Fail(v, "the list holds " + std::to_string(items) + " items but no \"Count\"");
            return;
        }
        const std::int32_t stated = Int32Of(*count);
        if (stated != items)
            throw EJsonBagError("\"Count\" is " + std::to_string(stated) + ", but the list holds " +
                                    std::to_string(items) + (items == 1 ? " item" : " items"),
                                count->Line, count->Column);
        // The rotate moves Count to the front and keeps the order of everything else: [A, B,
        // Count] becomes [Count, A, B]. When Count is already first, nothing moves.
        std::rotate(list.Items.begin(), count, count + 1);
    }

    // A value whose length its name fixes ("Count", "FileDate", ...) is read
    // as that many bytes: any other length would misalign every reader.
    static void CheckFixedLength(const TJsonValue& v, const TBagItem& item)
    {
        const auto fixed = FixedBinaryLength(item.Name);
        if (item.Sort != TBagItem::TSort::Binary || !fixed || item.BinaryLength() == *fixed)
            return;
        // The message suggests the JSON form that yields the fixed length: a plain integer gives 4
        // bytes, a fraction or "$int64" gives 8, and any other length needs "$hex".
        const std::string form = *fixed == 4   ? "a whole number"
                                 : *fixed == 8 ? "a number with a fraction or {\"$int64\": N}"
                                               : "{\"$hex\": ...} of " + std::to_string(*fixed) + " bytes";
        Fail(v, "\"" + item.Name + "\" is stored in " + std::to_string(*fixed) + " bytes, not " +
                    std::to_string(item.BinaryLength()) + "; write it as " + form);
    }

    void Item(const TJsonValue& v, TBagItem& item, int depth)
    {
        // The JSON kind decides the item's sort. Arrays and Booleans have no stored form and are
        // refused by the default case.
        switch (v.Kind) {
        case TJsonValue::TKind::String:
            item.Sort = TBagItem::TSort::String;
            item.Text = StoredText(v, v.Text);
            return;
        case TJsonValue::TKind::Number: {
            item.Sort = TBagItem::TSort::Binary;
            if (v.Fraction) {
                item.Bytes = BinaryItem({}, DoubleBits(Double(v)), 8).Bytes;
            } else {
                std::int64_t n = 0;
                const auto result = std::from_chars(v.Text.data(), v.Text.data() + v.Text.size(), n);
                // A plain integer is stored in 4 bytes, in the same range as a 32-bit property. A
                // larger integer has to be written as "$int64", so its 8-byte length is explicit.
                if (result.ec != std::errc() || n < std::numeric_limits<std::int32_t>::min() ||
                    n > std::numeric_limits<std::uint32_t>::max())
                    Fail(v, "the integer " + v.Text +
                                " does not fit 4 bytes; an 8-byte integer is written {\"$int64\": N}");
                item.Bytes = BinaryItem({}, static_cast<std::uint64_t>(n), 4).Bytes;
            }
            return;
        }
        // Null as an item means a block holding an absent object, that is, one ClassInfo block
        // with IsNIL = 1.
        case TJsonValue::TKind::Null:
            item.Sort = TBagItem::TSort::Block;
            CheckDepth(v, depth + 1);
            ObjectValue(v, item.Items, depth + 1);
            return;
        case TJsonValue::TKind::Object:
            break;
        default:
            Fail(v, std::string("an item cannot be ") + JsonKindName(v.Kind));
        }
        // The single-member forms are tried first. Only after them does the presence of "$class"
        // make the object a stored object; otherwise the object is read as plain contents.
        if (const TJsonValue* hex = Single(v, "$hex")) {
            item.Sort = TBagItem::TSort::Binary;
            item.Bytes = HexBytes(*hex);
        } else if (const TJsonValue* int64 = Single(v, "$int64")) {
            item.Sort = TBagItem::TSort::Binary;
            item.Bytes = BinaryItem({}, static_cast<std::uint64_t>(Integer(*int64, std::numeric_limits<std::int64_t>::min(),
                                                                           std::numeric_limits<std::int64_t>::max(),
                                                                           "a 64-bit integer")),
                                    8)
                             .Bytes;
        } else if (const TJsonValue* file = Single(v, "$file")) {
            item.Sort = TBagItem::TSort::Binary;
            std::tie(item.Source, item.Length) = File(*file);
        } else if (const TJsonValue* stream = Single(v, "$stream")) {
            // A stream is a block with no items here. Its data comes from the file, and IsStream
            // marks it for that.
            item.Sort = TBagItem::TSort::Block;
            CheckDepth(v, depth + 1);
            std::tie(item.Source, item.Length) = File(*stream);
            item.IsStream = true;
        } else if (std::any_of(v.Children.begin(), v.Children.end(), [](const TJsonValue& m) { return m.Key == "$class"; })) {
            item.Sort = TBagItem::TSort::Block;
            ObjectValue(v, item.Items, depth + 1);
        } else {
            item.Sort = TBagItem::TSort::Block;
            Contents(v, item.Items, depth + 1);
            // The count of an "_Items" list is checked and moved only after all its items are
            // built, because the count is compared with them.
            if (item.Name == "_Items")
                ListItems(v, item);
        }
    }

    // This is a reference, so the expander must not outlive the document; ParseJson uses it only
    // as a temporary.
    TBagDocument& FDocument;
    std::string FFolder;
    // This stays null until the first file reference. After that, every file is opened through it.
    std::shared_ptr<const TFolderHandle> FFolderHandle;
};

} // namespace

void ParseJson(const std::string& text, const std::string& filesFolder, TBagDocument& document)
{
    // The text is parsed completely first, with nesting limited by MaxJsonDepth. Only a
    // syntactically valid tree reaches the expander, which then checks it against the byte format.
    const TJsonValue root = ParseJsonText(text, MaxJsonDepth);
    TJsonExpander(document, filesFolder).Document(root);
}

} // namespace nocteva
