/*
 * Asks fontconfig which font file and family the system uses for a name, and wraps Qt's
 * per-process font installation. Matching applies configured and default substitutions, so it can
 * yield a substitute, while listing finds only the named family itself. InstalledFontFamily tries
 * listing first and uses matching only for its sans-serif fallback. The process-font calls do
 * nothing and give -1 or an empty list when no QGuiApplication exists.
 */
#include "core/platform/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>

#include <fontconfig/fontconfig.h>

#include <cstring>

namespace nocteva {

namespace {

// The font fontconfig draws for FAMILY, substitutes included (null when it
// has none); the caller destroys the match.
FcPattern* MatchFontFamily(const std::string& familyName)
{
    // An empty name parses to an empty pattern, to which the family is then added.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(""));
    if (!pattern)
        return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyName.c_str()));
    // FcFontMatch expects the pattern to have had these substitutions applied.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    // The query pattern is freed here; the match, if any, belongs to the caller.
    FcPatternDestroy(pattern);
    return match;
}

} // namespace

bool QueryFontFile(const std::string& familyName, std::string& fileName)
{
    FcPattern* match = MatchFontFamily(familyName);
    if (!match)
        return false;
    bool ok = false;
    FcChar8* file = nullptr;
    FcChar8* format = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        // Only outline fonts carry a font file that can be installed elsewhere.
        ok = FcPatternGetString(match, FC_FONTFORMAT, 0, &format) == FcResultMatch && format &&
             (std::strcmp(reinterpret_cast<const char*>(format), "TrueType") == 0 ||
              std::strcmp(reinterpret_cast<const char*>(format), "CFF") == 0);
        // fileName is left unchanged whenever false is returned.
        if (ok)
            fileName = reinterpret_cast<const char*>(file);
    }
    FcPatternDestroy(match);
    return ok;
}

std::string InstalledFontFamily(const std::string& familyName)
{
    // Listing, unlike matching, substitutes nothing: only fonts of the
    // family itself are found.
    if (!familyName.empty()) {
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
        FcFontSet* fonts = nullptr;
        if (pattern && objects) {
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyName.c_str()));
            fonts = FcFontList(nullptr, pattern, objects);
        }
        const bool installed = fonts && fonts->nfont > 0;
        if (fonts)
            FcFontSetDestroy(fonts);
        if (objects)
            FcObjectSetDestroy(objects);
        if (pattern)
            FcPatternDestroy(pattern);
        if (installed)
            return familyName;
    }
    // An empty name, or one not installed, falls back to what sans-serif resolves to; if even
    // matching fails, the literal "sans-serif" is returned.
    std::string family = "sans-serif";
    FcPattern* match = MatchFontFamily(family);
    if (!match)
        return family;
    FcChar8* name = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
        family = reinterpret_cast<const char*>(name);
    FcPatternDestroy(match);
    return family;
}

bool ProcessFontsAvailable()
{
    return qGuiApp != nullptr;
}

int InstallProcessFont(const std::string& fileName)
{
    if (!qGuiApp)
        return -1;
    // Qt gives -1 when the file cannot be loaded as a font.
    return QFontDatabase::addApplicationFont(QString::fromStdString(fileName));
}

void RemoveProcessFont(int id)
{
    if (id >= 0 && qGuiApp)
        QFontDatabase::removeApplicationFont(id);
}

std::vector<std::string> ProcessFontFamilies(int id)
{
    std::vector<std::string> families;
    if (id >= 0 && qGuiApp)
        for (const QString& family : QFontDatabase::applicationFontFamilies(id))
            families.push_back(family.toStdString());
    return families;
}

} // namespace nocteva
