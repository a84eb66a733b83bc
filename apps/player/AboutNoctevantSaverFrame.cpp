/*
 * Fills the shared about frame for the player: the translated about text, with the open-source
 * component list inserted, goes into the text box, and the product logo is set.
 */
#include "apps/player/AboutNoctevantSaverFrame.h"

#include <QPlainTextEdit>

#include "core/translation/MessageRoutines.h"

namespace nocteva {

TfraAboutNoctevantSaver::TfraAboutNoctevantSaver(QWidget* parent)
    : TfraAbout(parent, "TfraAboutNoctevantSaver")
{
    setObjectName(QStringLiteral("fraAboutNoctevantSaver"));
    QString info = QString::fromStdString(
        FormatText("txtAboutScreenSaver", {TranslateText("txtOpenSourceComponents")}));
    // Windows line ends in the dictionary text are turned into plain newlines before the text box
    // gets them.
    info.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    txtInfo->setPlainText(info);
    SetLogo(NoctevaLogoPicture());
}

} // namespace nocteva
