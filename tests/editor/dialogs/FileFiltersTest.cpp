/*
 * Checks DialogFilterToQt, which turns a filter of alternating descriptions and patterns separated
 * by "|" into Qt's name-filter form: "Description (*.a *.b)" entries joined by ";;". The first
 * test runs a table of inputs, including blanks, empty patterns, unpaired trailing parts and
 * descriptions that already name their patterns. The second passes the translated filters of both
 * languages through a real QFileDialog and checks that Qt reads back one filter per pair.
 */
#include "apps/editor/dialogs/FileFilters.h"

#include <QFileDialog>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/translation/GUITranslator.h"
#include "core/translation/MessageRoutines.h"

using namespace nocteva;

TEST(FileFilters, DictionaryFormBecomesQtForm)
{
    struct Case {
        const char* Filter;
        const char* Expected;
    };
    // The table shows the rules: spaces around parts are trimmed and empty patterns dropped. A
    // trailing description with no pattern is dropped, as is a pair whose patterns are all empty
    // ("A|;"). A lone description gives an empty result.
    const Case cases[] = {
        {"Sound / Music|*.wav;*.mid;*.mp3", "Sound / Music (*.wav *.mid *.mp3)"},
        {"Screensaver Projects|*.psc|Screensaver|*.scr", "Screensaver Projects (*.psc);;Screensaver (*.scr)"},
        // Patterns already named in the description appear once.
        {"All (*.gif;*.bmp)|*.gif;*.bmp|Bitmaps (*.bmp)|*.bmp", "All (*.gif *.bmp);;Bitmaps (*.bmp)"},
        // Other parentheses belong to the description.
        {"Texts (plain)|*.txt", "Texts (plain) (*.txt)"},
        {" Projects |*.psc; ; *.bak ;", "Projects (*.psc *.bak)"},
        {"|*.a", "(*.a)"},
        {"A|*.a|B", "A (*.a)"},
        {"A|;|B|*.b", "B (*.b)"},
        {"Lonely", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DialogFilterToQt(c.Filter).toStdString(), c.Expected) << c.Filter;
}

TEST(FileFilters, EveryFilterOfTheDictionaryGivesQtOneFilterPerPair)
{
    for (const char* language : {"Deutsch", "English"}) {
        SetGlobalLanguage(language);
        for (const char* key : {"dlgFileFilterApplications", "dlgFileFilterGraphics", "dlgFileFilterMovies",
                                "dlgFileFilterScreensaverProjects", "dlgFileFilterScreensavers",
                                "dlgFileFilterSounds"}) {
            const std::string filter = TranslateText(key);
            // Worked example: "A|*.a|B|*.b" has three bars, so (3 + 1) / 2 = 2 pairs; the integer
            // division leaves out a trailing unpaired part.
            const auto pairs = static_cast<qsizetype>(std::count(filter.begin(), filter.end(), '|') + 1) / 2;
            QFileDialog dialog;
            // Qt's own dialog is used, so nameFilters() reports what Qt parsed rather than what a
            // platform dialog might do.
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setNameFilter(DialogFilterToQt(filter));
            const QStringList filters = dialog.nameFilters();
            EXPECT_EQ(filters.size(), pairs) << language << " " << key;
            // Qt finds the patterns of each entry in its last parentheses.
            for (const QString& entry : filters)
                EXPECT_TRUE(entry.endsWith(QLatin1Char(')')) && entry.contains(QLatin1String("(*.")))
                    << entry.toStdString();
        }
    }
    // The language is global, so English is restored for the tests that follow.
    SetGlobalLanguage("English");
}
