/*
 * Stores the fonts a project uses and makes embedded ones available to the process. Each
 * TEmbeddedFont writes a font file's bytes into an EmbeddedFontData block. When read back, the
 * bytes go into a temporary file that is installed as a process font and removed again by
 * Uninstall or destruction. TEmbeddedFontManager owns the font list and adds a name only when
 * SameTextUtf8 finds no match already there. After reading or inserting, it points each font back
 * at itself through SetManager.
 */
#include "core/model/EmbeddedFontManager.h"

#include "core/persistence/PropertyBag.h"
#include "core/platform/Dialogs.h"
#include "core/platform/Fonts.h"
#include "core/platform/Streams.h"
#include "core/platform/TextCodec.h"

#include <cstdint>
#include <cstring>

namespace nocteva {

namespace {

// A font file to embed, or none when it cannot be read or holds nothing.
std::unique_ptr<TFileStream> OpenFontFile(const std::string& fileName)
{
    // Errors on opening are swallowed. Empty files and files over INT32_MAX bytes are refused,
    // because DataSize is written as a 32-bit integer.
    try {
        auto file = std::make_unique<TFileStream>(fileName, fmOpenRead | fmShareDenyWrite);
        const std::int64_t size = file->Size();
        if (size > 0 && size <= INT32_MAX)
            return file;
    } catch (const Exception&) {
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- TEmbeddedFont

const TReflectiveClass& TEmbeddedFont::StaticClass()
{
    // Only Name is published; the font data goes through the inner properties.
    static const TReflectiveClass cls = TReflectiveClass::Make<TEmbeddedFont, TReflectivePersistent>(
        "TEmbeddedFont", {published::String("Name", &TEmbeddedFont::Name)});
    return cls;
}

TEmbeddedFont::TEmbeddedFont(const std::string& name, TEmbeddedFontManager* manager) : Name(name), FManager(manager)
{
}

TEmbeddedFont::~TEmbeddedFont()
{
    Uninstall();
}

void TEmbeddedFont::Uninstall()
{
    // FInstalledId -1 marks no installed font, the same test as the failure check after
    // InstallProcessFont.
    RemoveProcessFont(FInstalledId);
    FInstalledId = -1;
    FFontFile.Reset();
}

void TEmbeddedFont::ReadInnerProperties(TPropertyBag& bag)
{
    TReflectivePersistent::ReadInnerProperties(bag);
    // A font read again first drops its earlier installation and temporary file.
    Uninstall();
    FIsEmbedded = false;
    bag.BeginBlockRead("EmbeddedFontData");
    TBlockReadGuard guard(bag);
    std::int32_t embedded = 0;
    bag.ReadIntegerValue("IsEmbedded", embedded);
    // Only the low byte of IsEmbedded decides.
    if ((embedded & 0xFF) != 0) {
        std::int32_t size = 0;
        bag.ReadIntegerValue("DataSize", size);
        // The stated size must fit in the data before a buffer is made for it.
        bag.CheckValueLength(size);
        std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
        // The font counts as embedded only when the binary value was read; otherwise it has no
        // file.
        if (bag.ReadBinaryValue("FontData", data.data(), size)) {
            FIsEmbedded = true;
            FFontFile = TTempFile(CreateUniqueTempFile("EMB_FNT_", "TTF"));
            {
                // The stream closes at the end of the block, so the file is complete before
                // installation.
                TFileStream file(FFontFile.Path(), fmCreate);
                file.WriteBuffer(data.data(), size);
            }
            // Without process fonts the data stays in the temporary file, not installed; a failed
            // installation only shows a message and the font stays embedded.
            if (ProcessFontsAvailable()) {
                FInstalledId = InstallProcessFont(FFontFile.Path());
                if (FInstalledId < 0)
                    ApplicationMessageBox("TEmbeddedFont.ReadInnerProperties\nThe font file could not be installed.",
                                          "Error", mbOK | mbIconError);
            }
        }
    }
    guard.Close();
}

void TEmbeddedFont::WriteInnerProperties(TPropertyBag& bag) const
{
    TReflectivePersistent::WriteInnerProperties(bag);
    // A font that came with the project keeps its own data, also on a machine
    // where the name maps to another font; otherwise the system's file for
    // the name. The file's bytes pass through the bag, never held whole.
    std::unique_ptr<TFileStream> file = FFontFile.Empty() ? nullptr : OpenFontFile(FFontFile.Path());
    std::string systemFile;
    if (!file && QueryFontFile(Name, systemFile))
        file = OpenFontFile(systemFile);
    // FIsEmbedded is set in this const method to whether data is written now.
    FIsEmbedded = file != nullptr;
    bag.BeginBlockWrite("EmbeddedFontData");
    if (file) {
        const std::int64_t size = file->Size();
        bag.WriteIntegerValue("IsEmbedded", 1);
        // The cast keeps the value, since OpenFontFile refuses sizes above INT32_MAX.
        bag.WriteIntegerValue("DataSize", static_cast<std::int32_t>(size));
        bag.WriteBinaryValueFrom("FontData", *file, size);
    } else {
        // A font with no readable file is stored by name only, with no DataSize or FontData.
        bag.WriteIntegerValue("IsEmbedded", 0);
    }
    bag.EndBlockWrite();
}

// ---------------------------------------------------------------- TEmbeddedFontManager

const TReflectiveClass& TFontList::StaticClass()
{
    // Stored under the plain list's class name, as the data has always had it.
    static const TReflectiveClass cls =
        TReflectiveClass::Make<TFontList, TReflectiveObjectList>("TReflectiveObjectList", {});
    return cls;
}

const TReflectiveClass& TEmbeddedFontManager::StaticClass()
{
    static const TReflectiveClass cls =
        TReflectiveClass::Make<TEmbeddedFontManager, TReflectivePersistent>("TEmbeddedFontManager", {});
    return cls;
}

TEmbeddedFontManager::TEmbeddedFontManager() : FFontList(std::make_unique<TFontList>()) {}

TEmbeddedFontManager::~TEmbeddedFontManager() = default;

void TEmbeddedFontManager::AddFont(const std::string& name)
{
    int index = -1;
    // A name already in the list is not added again.
    if (!IndexOfFont(name, index))
        FFontList->Add(std::make_unique<TEmbeddedFont>(name, this));
}

// index stays unchanged when the name is absent.
bool TEmbeddedFontManager::IndexOfFont(const std::string& name, int& index) const
{
    for (int i = 0; i < FontCount(); ++i) {
        if (SameTextUtf8(Fonts(i)->Name, name)) {
            index = i;
            return true;
        }
    }
    return false;
}

int TEmbeddedFontManager::FontCount() const
{
    return FFontList->Count();
}

TEmbeddedFont* TEmbeddedFontManager::Fonts(int index) const
{
    return FFontList->Items(index);
}

void TEmbeddedFontManager::DeleteFont(int index)
{
    FFontList->Delete(index);
}

std::unique_ptr<TEmbeddedFont> TEmbeddedFontManager::ExtractFont(int index)
{
    return FFontList->Extract(index);
}

void TEmbeddedFontManager::InsertFont(int index, std::unique_ptr<TEmbeddedFont> font)
{
    // A font taken from another manager through ExtractFont is pointed at this one.
    font->SetManager(this);
    FFontList->Insert(index, std::move(font));
}

void TEmbeddedFontManager::Clear()
{
    FFontList->Clear();
}

void TEmbeddedFontManager::LinkFonts()
{
    for (int i = 0; i < FontCount(); ++i)
        Fonts(i)->SetManager(this);
}

void TEmbeddedFontManager::ReadInnerProperties(TPropertyBag& bag)
{
    TReflectivePersistent::ReadInnerProperties(bag);
    // Reading replaces the list, so the old fonts go first, uninstalling through their
    // destructors.
    Clear();
    bag.ReadObjectValue("FontList", *FFontList);
    // The fonts created while reading are pointed at this manager afterwards.
    LinkFonts();
}

void TEmbeddedFontManager::WriteInnerProperties(TPropertyBag& bag) const
{
    TReflectivePersistent::WriteInnerProperties(bag);
    bag.WriteObjectValue("FontList", FFontList.get());
}

} // namespace nocteva
