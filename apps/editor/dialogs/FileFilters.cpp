/*
 * Converts the classic "|"-separated filter string to Qt's ";;" form. The string is split at "|"
 * and read two parts at a time as description and pattern list. Patterns are trimmed and blank
 * ones dropped, and a pair left with no patterns is skipped.
 */
#include "apps/editor/dialogs/FileFilters.h"

#include <QStringList>

namespace nocteva {

namespace {

// The description without a parenthesised list of patterns at its end: Qt
// puts the patterns there itself.
QString DescriptionOnly(QString description)
{
    description = description.trimmed();
    if (description.endsWith(QLatin1Char(')'))) {
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        // Only a final parenthesis containing a "*" counts as a pattern list: "Images (old)" stays
        // whole, while "All (*.gif;*.bmp)" is cut to "All".
        if (open >= 0 && description.indexOf(QLatin1Char('*'), open) >= 0)
            description = description.left(open).trimmed();
    }
    return description;
}

} // namespace

QString DialogFilterToQt(std::string_view filter)
{
    const QStringList parts = QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size()))
                                  .split(QLatin1Char('|'));
    QStringList entries;
    // Requiring i + 1 < size means only whole pairs are read, so for "A|B|C" the trailing "C" is
    // ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'))) {
            if (!pattern.trimmed().isEmpty())
                patterns.append(pattern.trimmed());
        }
        if (patterns.isEmpty())
            continue;
        const QString description = DescriptionOnly(parts[i]);
        const QString list = QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
        // A blank description leaves just the list, e.g. "(*.psc)".
        entries.append(description.isEmpty() ? list : description + QLatin1Char(' ') + list);
    }
    return entries.join(QLatin1String(";;"));
}

} // namespace nocteva
