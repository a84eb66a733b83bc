// The JSON bag and whole-file export and import.

#include "core/persistence/JsonPropertyBag.h"

#include "core/persistence/JsonBagForm.h"
#include "core/persistence/ReadFailure.h"
#include "core/persistence/StreamPropertyBag.h"

#include "core/platform/StagedFile.h"
#include "core/platform/Streams.h"
#include "core/platform/TextCodec.h"
#include "core/platform/WorkingFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace nocteva {

namespace fs = std::filesystem;
using namespace bag;

// A trailing ".json" in any ASCII case is replaced by ".files": "a/Scene.JSON" gives
// "a/Scene.files" and "data" gives "data.files". ".json" alone is only 5 long, so it gives
// ".json.files".
std::string JsonFilesFolder(const std::string& jsonFileName)
{
    std::string base = jsonFileName;
    if (base.size() > 5 && SameTextAscii(std::string_view(base).substr(base.size() - 5), ".json"))
        base.resize(base.size() - 5);
    return base + ".files";
}

// ---------------------------------------------------------------- whole files

namespace {

void RemoveQuietly(const std::string& path)
{
    // The error_code overload keeps every failure, a missing path included, from leaving this
    // function.
    std::error_code ec;
    fs::remove_all(path, ec);
}

std::string ReadWholeFile(const std::string& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    // The buffer is sized once from the stream's size at opening, and writers are shut out while
    // the file is open.
    std::string text(static_cast<std::size_t>(file.Size()), '\0');
    file.ReadBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    return text;
}

// The innermost item written around a byte offset that came from a line of
// the JSON text.
const TBagItem* ItemAt(const std::vector<TWrittenItem>& written, std::int64_t offset)
{
    // Among items that came from a JSON line (Line > 0), the one with the smallest span holding
    // offset wins. With spans [0,100) and [20,40) and offset 30 the second is chosen, and of equal
    // spans the later one wins through the <=.
    const TWrittenItem* found = nullptr;
    for (const TWrittenItem& w : written)
        if (w.Item->Line > 0 && w.Start <= offset && offset < w.End &&
            (!found || w.End - w.Start <= found->End - found->Start))
            found = &w;
    return found ? found->Item : nullptr;
}

// Reads back every object of a registered class in what was written, as the
// programs read it. Parts of another version (a property of another kind or
// one the class lacks, an object of a class unknown here) are skipped as the
// forgiving readers skip them; anything that stops a reader or makes it lose
// what follows is refused, at the place in the JSON that gave it.
void CheckReadsBack(TStream& written, const TBagDocument& document, const std::vector<TWrittenItem>& places)
{
    // These codes are the version differences the forgiving readers skip, so the handler returns
    // and reading goes on; every other code is thrown and ends ReadObject.
    const TPropertyBagErrorEvent strict = [](TPropertyBag&, std::uint8_t code, const std::string& text) {
        switch (code) {
        case pbeDataTypeMismatch:
        case pbePropertyNotFound:
        case pbeUnknownClass:
        case pbeClassNameMismatch:
        case pbeUnsupportedDataType:
        case pbeUnsupportedObjectClass:
            return;
        default:
            throw EPropertyBagError(text, code);
        }
    };
    for (const TWrittenItem& place : places) {
        const TBagItem& info = *place.Item;
        // Only elements of document.Items are top-level objects; since a vector's elements are
        // contiguous, the address range tells them from items nested inside blocks.
        const bool topLevel = !document.Items.empty() && &info >= &document.Items.front() &&
                              &info <= &document.Items.back();
        if (!topLevel || !IsBlock(info, "ClassInfo") || IsAbsentObjectInfo(info))
            continue;
        const auto name = std::find_if(info.Items.begin(), info.Items.end(), [](const TBagItem& i) {
            return i.Sort == TBagItem::TSort::String && i.Name == "ClassName";
        });
        // Objects with no ClassName string, or of a class not registered under exactly that name,
        // are not checked.
        if (name == info.Items.end() || !jsonform::IsRegisteredClass(name->Text))
            continue;
        // Each object is read on its own from the offset where it was written. The first one that
        // fails ends the check with its JSON place.
        written.Seek(place.Start, TSeekOrigin::soBeginning);
        TStreamPropertyBag bag(written);
        std::unique_ptr<TReflectivePersistent> object;
        try {
            bag.ReadObject(object, strict);
        } catch (const Exception& e) {
            // Offsets of the file that is not kept mean nothing to the reader
            // of the message; the line of the JSON does.
            const std::string& within = e.ReadingPlace();
            const std::string reason = OneLineText("this does not read back" +
                                                   (within.empty() ? std::string() : " as " + within) + ": " +
                                                   ReadFailureReason(e));
            // A bag error's own offset, when it has one, takes precedence over the reading offset.
            // With neither, the object's start is looked up, and when no item from a JSON line
            // spans that offset the ClassInfo item gives the line.
            std::int64_t offset = e.ReadingOffset();
            if (const auto* bagError = dynamic_cast<const EPropertyBagError*>(&e); bagError && bagError->Offset() >= 0)
                offset = bagError->Offset();
            const TBagItem* at = ItemAt(places, offset >= 0 ? offset : place.Start);
            if (!at)
                at = &info;
            throw EJsonBagError(reason, at->Line, at->Column);
        }
    }
}

} // namespace

void ExportJsonFile(const std::string& byteFormatFile, const std::string& jsonFile)
{
    TFileStream in(byteFormatFile, fmOpenRead | fmShareDenyWrite);
    TBagDocument document;
    // The whole byte-format file is read before anything is staged, so a read failure leaves every
    // earlier export as it was.
    ReadByteFormat(in, document);

    const std::string folder = JsonFilesFolder(jsonFile);
    TStagedFile stagedFolder(folder, TStagedFile::TKind::Folder);
    TStagedFile stagedJson(jsonFile);
    // Where the files of an earlier export wait until the new ones are in
    // place; removed with it then.
    TStagedFile oldFolder(folder, TStagedFile::TKind::Folder);
    const std::string text = RenderJson(document, stagedFolder.Path());
    {
        TFileStream out(stagedJson.Path(), fmCreate);
        out.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    }
    // The files of the new text replace those of an earlier export. A signal
    // waits until the text and its folder are both in place, or both back.
    TTerminatingSignalsHeld held;
    // The folder commits first, moving an earlier export's folder to oldFolder's path. If the JSON
    // commit then throws, the folder is rolled back, and when that fails oldFolder is kept so the
    // earlier files remain.
    stagedFolder.Commit(oldFolder.Path());
    try {
        stagedJson.Commit();
    } catch (...) {
        if (!stagedFolder.RollBack())
            oldFolder.Keep(); // the earlier files are not lost
        throw;
    }
}

void ImportJsonFile(const std::string& jsonFile, const std::string& byteFormatFile)
{
    TBagDocument document;
    // The text is parsed in full before any output is staged, so a parse error leaves
    // byteFormatFile untouched.
    ParseJson(ReadWholeFile(jsonFile), JsonFilesFolder(jsonFile), document);

    TStagedFile staged(byteFormatFile);
    {
        TFileStream out(staged.Path(), fmCreate);
        std::vector<TWrittenItem> written;
        WriteByteFormat(document, out, &written);
        // Flushed before a second stream opens the same file, so the check reads every byte just
        // written.
        out.Flush();
        // What exits 0 is a file every reader reads in full.
        TFileStream back(staged.Path(), fmOpenRead | fmShareDenyWrite);
        // Only the written items' places are passed, and they map a failing offset back to a line
        // and column of the JSON.
        CheckReadsBack(back, document, written);
    }
    // Reached only when the check threw nothing. Both streams were closed at the end of the block
    // above, before this commit.
    staged.Commit();
}

// ---------------------------------------------------------------- the bag

TJsonPropertyBag::TJsonPropertyBag() = default;
TJsonPropertyBag::~TJsonPropertyBag() = default;

void TJsonPropertyBag::LoadFromText(const std::string& text, const std::string& filesFolder)
{
    FDocument.Items.clear();
    // Emptying the read cursors makes the next read start at the first item of the new document.
    FRead.clear();
    ParseJson(text, filesFolder, FDocument);
}

void TJsonPropertyBag::LoadFromFile(const std::string& jsonFile)
{
    LoadFromText(ReadWholeFile(jsonFile), JsonFilesFolder(jsonFile));
}

std::string TJsonPropertyBag::SaveToText()
{
    return RenderJson(FDocument, {});
}

void TJsonPropertyBag::SaveToFile(const std::string& jsonFile)
{
    const std::string folder = JsonFilesFolder(jsonFile);
    // Files of an earlier save are removed first, and errors doing so are ignored.
    RemoveQuietly(folder);
    const std::string text = RenderJson(FDocument, folder);
    TFileStream out(jsonFile, fmCreate);
    out.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

// Writing needs no preparation. For reading, the root cursor is made on first use, and the result
// stays true while a block is entered or top-level items remain: after the last top-level item is
// read at the top level, Open gives false.
bool TJsonPropertyBag::Open(bool forWriting)
{
    if (forWriting)
        return true;
    if (FRead.empty())
        FRead.push_back({nullptr, 0});
    return FRead.size() > 1 || FRead.back().Next < FDocument.Items.size();
}

void TJsonPropertyBag::Close() {}

std::vector<TBagItem>& TJsonPropertyBag::CurrentItems()
{
    // A cursor whose Block is null stands for the document's top level; once made it stays at the
    // bottom of FRead.
    if (FRead.empty())
        FRead.push_back({nullptr, 0});
    TBagItem* block = FRead.back().Block;
    return block ? block->Items : FDocument.Items;
}

namespace {

std::string Where(const TBagItem& item)
{
    if (item.Line <= 0)
        return {};
    return " (line " + std::to_string(item.Line) + ", column " + std::to_string(item.Column) + ")";
}

} // namespace

TBagItem* TJsonPropertyBag::NextItem(const char* routine)
{
    std::vector<TBagItem>& items = CurrentItems();
    TCursor& cursor = FRead.back();
    // Running out of items is always thrown, with code 0, rather than reported, naming the
    // innermost block and its JSON place.
    if (cursor.Next >= items.size()) {
        const std::string where = cursor.Block ? "block \"" + cursor.Block->Name + "\"" + Where(*cursor.Block)
                                               : std::string("the document");
        throw EPropertyBagError(ErrorText("no item left in " + where, routine), 0);
    }
    return &items[cursor.Next++];
}

bool TJsonPropertyBag::EnterBlock(std::string& name, const char* routine)
{
    TBagItem* item = NextItem(routine);
    // A wrong sort is reported after the item was taken, so a read that goes on starts at the item
    // after it.
    if (item->Sort != TBagItem::TSort::Block) {
        ReportError(pbeWrongItemSort, "\"" + item->Name + "\" is not a block" + Where(*item), routine);
        return false;
    }
    // FRead holds the root cursor too, so up to MaxBlockDepth blocks may be open at once; entering
    // one more throws.
    if (FRead.size() > static_cast<std::size_t>(MaxBlockDepth))
        throw EPropertyBagError(ErrorText("blocks nested too deep", routine), 0);
    FDocument.ExpandStream(*item);
    FRead.push_back({item, 0});
    name = item->Name;
    return true;
}

std::string TJsonPropertyBag::ReadNextBlock()
{
    static const char* const routine = "TJsonPropertyBag.ReadNextBlock";
    std::string name;
    // When the wrong-sort report returns, there is no block name to give, so the failure is thrown
    // anyway.
    if (!EnterBlock(name, routine))
        throw EPropertyBagError(ErrorText("", routine), pbeWrongItemSort);
    return name;
}

void TJsonPropertyBag::BeginBlockRead(const std::string& name)
{
    static const char* const routine = "TJsonPropertyBag.BeginBlockRead";
    static const std::string mismatch = "TJsonPropertyBag.BeginBlockRead : block name mismatch : ";
    std::string found;
    if (!EnterBlock(found, routine)) {
        // Without the block the structure cannot be followed further.
        ReportError(pbeBlockNameMismatch, mismatch, routine);
        throw EPropertyBagError(ErrorText(mismatch, routine), pbeBlockNameMismatch);
    }
    // A wrong name is only reported; the block stays entered and reading goes on inside it.
    if (found != name)
        ReportError(pbeBlockNameMismatch, mismatch + found + Where(*FRead.back().Block), routine);
}

void TJsonPropertyBag::EndBlockRead()
{
    // A size of 1 leaves only the root cursor, and 0 means reading never began; in both cases the
    // failure is reported and nothing is popped.
    if (FRead.size() <= 1) {
        ReportError(pbeEmptyBlockStack, "Tried to pop a block from an empty block stack",
                    "TJsonPropertyBag.EndBlockRead");
        return;
    }
    FRead.pop_back();
}

bool TJsonPropertyBag::ReadBinaryValue(const std::string& name, void* buffer, std::int64_t count)
{
    static const char* const routine = "TJsonPropertyBag.ReadBinaryValue";
    TBagItem* item = NextItem(routine);
    // Each failed check below reports and returns false with the item already taken, so the next
    // read sees the item after it.
    if (item->Sort != TBagItem::TSort::Binary) {
        ReportError(pbeWrongItemSort, "\"" + item->Name + "\" is not a binary value" + Where(*item), routine);
        return false;
    }
    if (item->Name != name) {
        ReportError(pbeValueNameMismatch,
                    "TJsonPropertyBag.ReadBinaryValue : value name mismatch : " + item->Name + Where(*item), routine);
        return false;
    }
    // The stored length must equal count exactly: a value of 8 bytes read with count 4 is refused,
    // not partly copied.
    if (item->BinaryLength() != count) {
        ReportError(pbeDataTypeMismatch,
                    "value \"" + name + "\"" + Where(*item) + " holds " + std::to_string(item->BinaryLength()) +
                        " bytes where " + std::to_string(count) + " are read",
                    routine);
        return false;
    }
    FDocument.ReadData(*item, 0, buffer, count);
    return true;
}

bool TJsonPropertyBag::ReadStringValue(const std::string& name, std::string& text)
{
    static const char* const routine = "TJsonPropertyBag.ReadStringValue";
    TBagItem* item = NextItem(routine);
    if (item->Sort != TBagItem::TSort::String) {
        ReportError(pbeWrongItemSort, "\"" + item->Name + "\" is not a string value" + Where(*item), routine);
        return false;
    }
    if (item->Name != name) {
        ReportError(pbeValueNameMismatch,
                    "TJsonPropertyBag.ReadStringValue : value name mismatch : " + item->Name + Where(*item), routine);
        return false;
    }
    text = item->Text;
    return true;
}

void TJsonPropertyBag::BeginBlockWrite(const std::string& name)
{
    // What no reader would take is not written.
    if (FWrite.size() >= static_cast<std::size_t>(MaxBlockDepth))
        throw EPropertyBagError(ErrorText("blocks nested more than " + std::to_string(MaxBlockDepth) + " deep",
                                          "TJsonPropertyBag.BeginBlockWrite"),
                                0);
    std::vector<TBagItem>& items = FWrite.empty() ? FDocument.Items : FWrite.back()->Items;
    items.push_back(BlockItem(name));
    // While a block is open, pushes go only to the innermost block's Items and never to the vector
    // holding an open block, so the kept pointers stay valid.
    FWrite.push_back(&items.back());
}

void TJsonPropertyBag::EndBlockWrite()
{
    if (FWrite.empty()) {
        ReportError(pbeEmptyBlockStack, "Tried to pop a block from an empty block stack",
                    "TJsonPropertyBag.EndBlockWrite");
        return;
    }
    FWrite.pop_back();
}

void TJsonPropertyBag::WriteBinaryValue(const std::string& name, const void* buffer, std::int64_t count)
{
    TBagItem item;
    item.Sort = TBagItem::TSort::Binary;
    item.Name = name;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    // The count bytes are copied out of the buffer, so the caller may reuse it after the call.
    item.Bytes.assign(bytes, bytes + count);
    (FWrite.empty() ? FDocument.Items : FWrite.back()->Items).push_back(std::move(item));
}

void TJsonPropertyBag::WriteStringValue(const std::string& name, const std::string& text)
{
    TBagItem item;
    item.Sort = TBagItem::TSort::String;
    item.Name = name;
    item.Text = text;
    (FWrite.empty() ? FDocument.Items : FWrite.back()->Items).push_back(std::move(item));
}

} // namespace nocteva
