#pragma once
// What the editor's tests share: the author's data stored as a user who has
// started the editor before, so that no start asks for them; a picture file
// inserted as a slide or a logo.

#include "apps/editor/EditorData.h"
#include "core/model/ScreenSaverModel.h"
#include "core/platform/Registry.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace nocteva::test {

inline void SaveKnownAuthor(const std::string& firstName = {})
{
    TPersonalInfo me;
    me.LastName = "Sommer";
    me.FirstName = firstName;
    me.SaveToRegistry(PersonalInfoRegistryKey, TRootKey::CurrentUser);
}

// A plain picture of WIDTH x HEIGHT saved into FOLDER and inserted after
// AFTER as a slide or a logo; the new sequence's index.
inline int InsertPictureFile(TScreenSaverProject& project, int after, const QDir& folder, int width, int height,
                             bool logo)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString file = folder.filePath(QStringLiteral("p%1x%2.png").arg(width).arg(height));
    EXPECT_TRUE(image.save(file, "PNG"));
    return logo ? project.AddLogoSequence(after, file.toStdString())
                : project.AddPictureSequence(after, file.toStdString());
}

} // namespace nocteva::test
