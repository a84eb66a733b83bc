#pragma once
// The JSON property bag: the blocks and values of the byte format as a
// readable, diffable text, and the conversion between the two forms.
//
// Both forms share one model, a tree of items (TBagItem): blocks holding
// items, string values, binary values. Converting never creates objects of
// the stored classes; the byte form is parsed item by item and the tree is
// written back through the stream bag's own primitives, so a file that goes
// to JSON and back comes out byte for byte the same. The class registry is
// only asked for the kinds of published properties, so that the JSON can
// leave them out.
//
// The JSON (keys beginning with "$" are the format's own; a stored name that
// begins with "$" is written with one more "$" in front):
//
//   object         {"$class": NAME, PROPERTY: VALUE, ..., "$inner": CONTENTS}
//                  properties in stored order; "$inner" left out when empty.
//                  NAME is a registered class; an object of any other class
//                  is given in full, as the CONTENTS of its blocks
//   absent object  null
//   property value integer kinds: a number; floating kinds: a number with a
//                  fraction or an exponent; texts, enumerations, sets and
//                  Booleans: the stored text; objects: object or null; kinds
//                  without a value: null. A property whose block is not what
//                  its registered kind writes: {"$block": CONTENTS}
//   CONTENTS       {NAME: ITEM, ...}: a block's items in stored order
//   ITEM           text: a string; 4-byte binary: an integer; 8-byte binary:
//                  a number with a fraction or exponent (a double) or
//                  {"$int64": N}; other binaries: {"$hex": "..."} or, when
//                  large, {"$file": "NAME"}; stream data (media contents):
//                  {"$stream": "NAME"}; a block holding one object: the
//                  object; any other block: CONTENTS
//   document       one object; several objects in a row: an array of them;
//                  anything else: {"$items": CONTENTS}, which must still read
//                  as objects ("ClassInfo", then unless absent "Properties"
//                  and "InnerProperties"), any items after the last one
//                  trailing
//
// Reading the JSON checks what it describes as the readers will take it:
// values of enumerations and sets name elements, values whose length their
// name fixes ("Count", "FileDate", ...) have it, blocks nest at most
// MaxBlockDepth deep.
//
// Files named by "$file" and "$stream" lie in the folder beside the JSON file
// (OUT.json keeps them in OUT.files/); a name is one plain file name inside
// that folder, never a path, and the file must be a regular file.
//
// The item tree and its byte form are in BagItems.h, the JSON reader and
// writer in JsonValue.h. Free of Qt: also built alone for fuzzing.

#include "core/persistence/BagItems.h"
#include "core/persistence/JsonValue.h"
#include "core/persistence/PropertyBag.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nocteva {

class TStream;

// ---- the JSON form
// With a folder, large binaries and stream data become files there (the
// folder is made when the first one is written); without one (empty name)
// they are written inline.
std::string RenderJson(TBagDocument& document, const std::string& filesFolder);
// Parses JSON text; files are looked up in filesFolder (none when empty).
void ParseJson(const std::string& text, const std::string& filesFolder, TBagDocument& document);
// The folder beside a JSON file: "a/b.json" keeps its files in "a/b.files".
std::string JsonFilesFolder(const std::string& jsonFileName);

// ---- whole files. Nothing is left half written: the JSON file, its folder
// and the byte-format file each appear complete or not at all, and a failed
// conversion leaves an existing output as it was.
void ExportJsonFile(const std::string& byteFormatFile, const std::string& jsonFile);
void ImportJsonFile(const std::string& jsonFile, const std::string& byteFormatFile);

// The bag itself: reads and writes objects through the item tree.
class TJsonPropertyBag : public TPropertyBag {
public:
    TJsonPropertyBag();
    ~TJsonPropertyBag() override;

    // Filling the bag for reading.
    void LoadFromText(const std::string& text, const std::string& filesFolder = {});
    void LoadFromFile(const std::string& jsonFile);
    // What was written, as JSON.
    std::string SaveToText();
    void SaveToFile(const std::string& jsonFile);

    TBagDocument& Document() { return FDocument; }

    bool Open(bool forWriting) override;
    void Close() override;
    std::string ReadNextBlock() override;
    void BeginBlockRead(const std::string& name) override;
    void EndBlockRead() override;
    void BeginBlockWrite(const std::string& name) override;
    void EndBlockWrite() override;
    bool ReadBinaryValue(const std::string& name, void* buffer, std::int64_t count) override;
    void WriteBinaryValue(const std::string& name, const void* buffer, std::int64_t count) override;
    bool ReadStringValue(const std::string& name, std::string& text) override;
    void WriteStringValue(const std::string& name, const std::string& text) override;

private:
    struct TCursor {
        TBagItem* Block; // none at the top level
        std::size_t Next;
    };
    std::vector<TBagItem>& CurrentItems();
    TBagItem* NextItem(const char* routine);
    bool EnterBlock(std::string& name, const char* routine);

    TBagDocument FDocument;
    std::vector<TCursor> FRead;
    std::vector<TBagItem*> FWrite;
};

} // namespace nocteva
