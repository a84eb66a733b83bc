/*
 * Exercises a table of texts indexed by language column and item key, both kept sorted ignoring
 * case, through its index-based and name-based accessors. Each test builds its own table, either
 * with AddLanguage, AddItem and SetText or by parsing the tab-separated text format with
 * LoadFromText. It then checks the sorted order, how texts move when entries are inserted or
 * deleted, lookups that ignore case, copying and comparison, and the round trip through
 * SaveToText. The last test checks that a rejected load throws ETranslationError naming the line
 * and leaves the earlier contents in place.
 */
#include "core/translation/Translations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace nocteva;

namespace {

// Collects the texts of one language column in item order, so a whole column can be compared in
// one step; Text takes the language index first and the item index second.
std::vector<std::string> Column(const TTranslations& t, int language)
{
    std::vector<std::string> texts;
    for (int i = 0; i < t.ItemCount(); ++i)
        texts.push_back(t.Text(language, i));
    return texts;
}

} // namespace

TEST(TranslationsTest, InsertsAtSortedPositionsAndShiftsTexts)
{
    TTranslations t;
    EXPECT_EQ(t.AddLanguage("English"), 0);
    EXPECT_EQ(t.AddLanguage("deutsch"), 0); // sorted ignoring case
    // A name equal to an existing one ignoring case is refused with -1 and adds no column; the
    // same holds for items below.
    EXPECT_EQ(t.AddLanguage("DEUTSCH"), -1);
    EXPECT_EQ(t.AddItem("b"), 0);
    // "D" lands at 1 after "b" because item keys also compare ignoring case.
    EXPECT_EQ(t.AddItem("D"), 1);
    EXPECT_EQ(t.AddItem("B"), -1);
    // The first argument is the language index: column 0 is now "deutsch" and column 1 "English".
    t.SetText(0, 0, "b-de");
    t.SetText(1, 0, "b-en");
    t.SetText(0, 1, "d-de");
    t.SetText(1, 1, "d-en");

    // A new key between the others gets empty texts; the texts behind it move.
    EXPECT_EQ(t.AddItem("c"), 1);
    EXPECT_EQ(t.Items(), (std::vector<std::string>{"b", "c", "D"}));
    EXPECT_EQ(Column(t, 0), (std::vector<std::string>{"b-de", "", "d-de"}));
    EXPECT_EQ(Column(t, 1), (std::vector<std::string>{"b-en", "", "d-en"}));

    // A new language column in front shifts the existing ones.
    EXPECT_EQ(t.AddLanguage("Catalan"), 0);
    EXPECT_EQ(Column(t, 0), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(Column(t, 2), (std::vector<std::string>{"b-en", "", "d-en"}));

    // Deleting item 0 ("b") and language 0 ("Catalan") leaves keys "c" and "D" and the two
    // original columns, with English back at index 1.
    t.DeleteItem(0);
    t.DeleteLanguage(0);
    EXPECT_EQ(t.Items(), (std::vector<std::string>{"c", "D"}));
    EXPECT_EQ(t.Languages(), (std::vector<std::string>{"deutsch", "English"}));
    EXPECT_EQ(Column(t, 1), (std::vector<std::string>{"", "d-en"}));
    // After the deletes there are two items and two languages, so index 2 is past the end for
    // both, and each accessor range-checks with EListError.
    EXPECT_THROW(t.DeleteItem(2), EListError);
    EXPECT_THROW(t.Text(2, 0), EListError);

    // FindItem writes to its out parameter either the index of the match or, on a miss, the
    // insertion position; "a" would go before "c", giving 0.
    int index = -1;
    EXPECT_TRUE(t.FindItem("d", index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(t.FindItem("a", index));
    EXPECT_EQ(index, 0); // where it would go
    // Matching ignores case but not trailing blanks.
    EXPECT_FALSE(t.FindItem("d ", index));
}

TEST(TranslationsTest, SetLanguagesAndItemsKeepTextsOfKeptEntries)
{
    TTranslations t;
    t.LoadFromText("key\tDeutsch\tEnglish\tFrancais\n"
                   "a\tA-de\tA-en\tA-fr\n"
                   "b\tB-de\tB-en\tB-fr\n");
    // Both setters match the given names against existing ones ignoring case. A kept entry keeps
    // its stored spelling ("English", "b") and its texts, a new one gets empty texts, and a
    // dropped one loses its column or row.
    t.SetLanguages({"english", "Deutsch", "Italiano"});
    t.SetItems({"B", "c"});
    EXPECT_EQ(t.Languages(), (std::vector<std::string>{"Deutsch", "English", "Italiano"}));
    EXPECT_EQ(t.Items(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(t.GetText("Deutsch", "b"), "B-de");
    EXPECT_EQ(t.GetText("ENGLISH", "B"), "B-en");
    EXPECT_EQ(t.GetText("Italiano", "b"), "");
    EXPECT_EQ(t.GetText("English", "c"), "");
    // "Francais" and key "a" were dropped, and GetText returns an empty text for a name it does
    // not find instead of throwing.
    EXPECT_EQ(t.GetText("Francais", "b"), "");
    EXPECT_EQ(t.GetText("English", "a"), "");
}

TEST(TranslationsTest, IsTextOfMatchesAnyLanguageIgnoringCase)
{
    TTranslations t;
    t.LoadFromText("key\tDeutsch\tEnglish\n"
                   "k\tÜberblendung\tTransition\n");
    // Both the key lookup and the text comparison ignore case, including the non-ASCII first
    // letter of the UTF-8 text.
    EXPECT_TRUE(t.IsTextOf("K", "überBLENDUNG"));
    EXPECT_TRUE(t.IsTextOf("k", "TRANSITION"));
    // A trailing blank still makes the text differ.
    EXPECT_FALSE(t.IsTextOf("k", "Transition "));
    EXPECT_FALSE(t.IsTextOf("other", "Transition"));
}

TEST(TranslationsTest, AssignAndEquals)
{
    TTranslations a;
    a.LoadFromText("key\tDeutsch\tEnglish\nk1\tEins\tOne\nk2\tZwei\tTwo\n");
    TTranslations b;
    // Assign copies languages, keys and texts, so the copy compares equal.
    b.Assign(a);
    EXPECT_TRUE(b.Equals(a));
    b.SetText(1, 0, "one"); // texts compare case-sensitively
    EXPECT_FALSE(b.Equals(a));
    b.Assign(a);
    // One extra key, even with only empty texts, makes the tables unequal.
    b.AddItem("k3");
    EXPECT_FALSE(b.Equals(a));
    b.Clear();
    EXPECT_EQ(b.ItemCount(), 0);
    EXPECT_EQ(b.LanguageCount(), 0);
    // Clear empties both dimensions, so the result equals a default-constructed table.
    EXPECT_TRUE(b.Equals(TTranslations()));
}

TEST(TranslationsTest, LoadsTextFormat)
{
    // CR LF line ends, comments, blank lines, a column order other than the
    // sorted one, escapes and blanks at the ends of texts.
    const std::string text =
        "\xEF\xBB\xBF# window table\r\n"
        "\r\n"
        "key\tEnglish\tDeutsch\r\n"
        "ROOT.lblInfo.Caption\tLine 1\\r\\nLine 2\tZeile 1\\r\\nZeile 2\r\n"
        "   \r\n"
        "ROOT.Caption\tDone \t Fertig\r\n"
        "# ROOT.ignored\tx\ty\r\n"
        "ROOT.cmdOk.Hint\tTab\\there, back\\\\slash\t\r\n";
    TTranslations t;
    t.LoadFromText(text);
    // Columns are sorted whatever their order in the header, and each text goes to the column its
    // header names.
    EXPECT_EQ(t.Languages(), (std::vector<std::string>{"Deutsch", "English"}));
    EXPECT_EQ(t.Items(), (std::vector<std::string>{"ROOT.Caption", "ROOT.cmdOk.Hint", "ROOT.lblInfo.Caption"}));
    // Only tabs split fields, so blanks next to a tab belong to the text and are kept.
    EXPECT_EQ(t.GetText("English", "ROOT.Caption"), "Done ");
    EXPECT_EQ(t.GetText("Deutsch", "ROOT.Caption"), " Fertig");
    // The two-character escapes in the file become real carriage return and line feed characters.
    EXPECT_EQ(t.GetText("Deutsch", "ROOT.lblInfo.Caption"), "Zeile 1\r\nZeile 2");
    // The escaped tab and backslash are decoded, and the empty last field gives an empty Deutsch
    // text.
    EXPECT_EQ(t.GetText("English", "ROOT.cmdOk.Hint"), "Tab\there, back\\slash");
    EXPECT_EQ(t.GetText("Deutsch", "ROOT.cmdOk.Hint"), "");

    TTranslations again;
    // The reloaded table equals the original only if SaveToText escapes everything that
    // LoadFromText unescapes.
    again.LoadFromText(t.SaveToText());
    EXPECT_TRUE(again.Equals(t));
}

TEST(TranslationsTest, MalformedTextNamesTheLineAndKeepsTheTable)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"", "header line"},
        {"# only a comment\n", "header line"},
        {"Deutsch\tEnglish\n", "line 1: the header must be"},
        {"key\n", "line 1: the header must be"},
        {"key\tDeutsch\t\n", "line 1: empty language name"},
        {"key\tDeutsch\tdeutsch\n", "line 1: language \"deutsch\" appears twice"},
        {"key\tDeutsch\tEnglish\n\na\tA\n", "line 3: expected a key and 2 texts"},
        {"key\tDeutsch\tEnglish\na\tA\tB\tC\n", "line 2: expected a key and 2 texts"},
        {"key\tDeutsch\tEnglish\na\tA\tB\nA\tC\tD\n", "line 3: the key \"A\" appears twice"},
        {"key\tDeutsch\tEnglish\n\tA\tB\n", "line 2: the key \"\" is empty"},
        {"key\tDeutsch\tEnglish\nROOT.x \tA\tB\n", "line 2: the key \"ROOT.x \" is empty or has blanks"},
        {"key\tDeutsch\tEnglish\na\tA\\x\tB\n", "line 2: unknown escape \\x"},
        {"key\tDeutsch\tEnglish\na\tA\tB\\\n", "line 2: a backslash ends the text"},
    };
    for (const Case& c : cases) {
        TTranslations t;
        // A valid one-language table is loaded first, so the test can check that a failed load
        // leaves it untouched.
        t.LoadFromText("key\tDeutsch\nkept\tbleibt\n");
        try {
            t.LoadFromText(c.text);
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const ETranslationError& e) {
            // Only a fragment of the message is searched for, so the message may carry more text
            // around it.
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        }
        EXPECT_EQ(t.GetText("Deutsch", "kept"), "bleibt") << c.text;
    }
}
