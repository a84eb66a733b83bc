#pragma once
// The fonts a project's texts use travel with the project: each is stored as
// its complete font file, and while a loaded project lives its fonts are
// installed for this process, so text drawing finds them by name on machines
// that lack them. Destroying the project uninstalls them and deletes the files.

#include "core/model/TempFiles.h"
#include "core/persistence/ReflectionObjects.h"
#include "core/platform/Fonts.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nocteva {

class TEmbeddedFontManager;

class TEmbeddedFont : public TReflectivePersistent {
    NOCTEVA_REFLECTIVE_CLASS(TEmbeddedFont)
public:
    TEmbeddedFont() = default;
    TEmbeddedFont(const std::string& name, TEmbeddedFontManager* manager);
    ~TEmbeddedFont() override;

    std::string Name;
    bool IsEmbedded() const { return FIsEmbedded; }
    // The temporary font file made when reading; empty when none.
    const std::string& FontFile() const { return FFontFile.Path(); }
    bool Installed() const { return FInstalledId >= 0; }
    // The family names the installed font file brought (none when not
    // installed): the names text drawing finds it by.
    std::vector<std::string> InstalledFamilies() const { return ProcessFontFamilies(FInstalledId); }
    TEmbeddedFontManager* Manager() const { return FManager; }
    void SetManager(TEmbeddedFontManager* manager) { FManager = manager; }

    void ReadInnerProperties(TPropertyBag& bag) override;
    void WriteInnerProperties(TPropertyBag& bag) const override;

private:
    void Uninstall();
    TEmbeddedFontManager* FManager = nullptr;
    // What the last read or write of the font carried.
    mutable bool FIsEmbedded = false;
    TTempFile FFontFile;
    int FInstalledId = -1;
};

// The fonts of a project, stored under the plain list's class name as the
// data has always had it.
class TFontList : public TObjectListOf<TEmbeddedFont> {
    NOCTEVA_REFLECTIVE_CLASS(TFontList)
};

class TEmbeddedFontManager : public TReflectivePersistent {
    NOCTEVA_REFLECTIVE_CLASS(TEmbeddedFontManager)
public:
    TEmbeddedFontManager();
    ~TEmbeddedFontManager() override;

    // Adds a font of that name unless one is present (case ignored).
    void AddFont(const std::string& name);
    bool IndexOfFont(const std::string& name, int& index) const;
    int FontCount() const;
    TEmbeddedFont* Fonts(int index) const;
    void DeleteFont(int index);
    // Takes a font out of the list alive (it stays installed) and puts it
    // back: the editor's undo keeps fonts a step may bring back.
    std::unique_ptr<TEmbeddedFont> ExtractFont(int index);
    void InsertFont(int index, std::unique_ptr<TEmbeddedFont> font);
    void Clear();

    void ReadInnerProperties(TPropertyBag& bag) override;
    void WriteInnerProperties(TPropertyBag& bag) const override;

private:
    void LinkFonts();
    std::unique_ptr<TFontList> FFontList;
};


} // namespace nocteva
