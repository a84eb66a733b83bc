#include "core/platform/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>

#include <fontconfig/fontconfig.h>

#include <cstring>

namespace nocteva {

bool QueryFontFile(const std::string& familyName, std::string& fileName)
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(""));
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyName.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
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
        if (ok)
            fileName = reinterpret_cast<const char*>(file);
    }
    FcPatternDestroy(match);
    return ok;
}

bool ProcessFontsAvailable()
{
    return qGuiApp != nullptr;
}

int InstallProcessFont(const std::string& fileName)
{
    if (!qGuiApp)
        return -1;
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
