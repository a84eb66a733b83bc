/*
 * Keeps a registry of all live translators and one global language, and applies a translator's
 * table to the Qt objects under its owner. Each key is a dotted path such as ROOT.btnOk.Caption.
 * Translate resolves every key by searching the owner's children breadth first, then sets the last
 * part as a heading, hint, item list, plain text or writable string property. A hooker event
 * filter triggers one translation when the owner window is first polished or shown.
 * SetGlobalLanguage retranslates every translator that follows the global language.
 */
#include "core/translation/GUITranslator.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBox>

#include <algorithm>
#include <deque>

#include "core/platform/TextCodec.h"

namespace nocteva {

// ---------------------------------------------------------------------------
// Global state

namespace {

std::vector<TGUITranslator*>& Registry()
{
    // Raw, non-owning pointers: each translator adds itself in its constructor and removes itself
    // in its destructor.
    static std::vector<TGUITranslator*> translators;
    return translators;
}

std::string& GlobalLanguageStore()
{
    // English applies until SetGlobalLanguage is first called.
    static std::string language = "English";
    return language;
}

} // namespace

const std::string& GlobalLanguage()
{
    return GlobalLanguageStore();
}

void SetGlobalLanguage(std::string_view name)
{
    // The name is stored first, so the EffectiveLanguage of each Translate below already sees the
    // new language.
    GlobalLanguageStore() = std::string(name);
    // A translator's OnTranslate may create or destroy translators: walk a
    // copy and skip the ones that are gone.
    const std::vector<TGUITranslator*> snapshot = Registry();
    for (TGUITranslator* t : snapshot) {
        const auto& live = Registry();
        // Translators with their own active language are skipped and keep their current texts.
        if (std::find(live.begin(), live.end(), t) != live.end() && t->GlobalActiveLanguage())
            t->Translate();
    }
}

const std::vector<TGUITranslator*>& GUITranslators()
{
    return Registry();
}

// ---------------------------------------------------------------------------
// Path arithmetic

bool SplitTranslationPath(std::string_view path, std::vector<std::string>& parts)
{
    // The path is split at every dot, and empty parts are kept. For example, "ROOT.btnOk.Caption"
    // becomes {btnOk, Caption}, while "Form.x" or a bare "ROOT" returns false with parts empty.
    parts.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t p = path.find('.', start);
        parts.emplace_back(path.substr(start, p == std::string_view::npos ? p : p - start));
        if (p == std::string_view::npos)
            break;
        start = p + 1;
    }
    if (parts.size() < 2 || !SameTextAscii(parts.front(), "ROOT")) {
        parts.clear();
        return false;
    }
    parts.erase(parts.begin());
    return true;
}

std::vector<std::string> SplitTextLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // CR LF, a lone CR and a lone LF each end one line, and a final break adds no empty line. For
    // example, "a\r\n\r\nb" gives {"a", "", "b"}, and "" gives no lines.
    while (start < text.size()) {
        const std::size_t p = text.find_first_of("\r\n", start);
        if (p == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, p - start));
        start = p + 1;
        if (text[p] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

int CollectionIdentifier(std::string_view part)
{
    // At most nine digits, so value * 10 cannot overflow an int (999999999 fits). Signs, spaces
    // and empty parts give -1.
    if (part.empty() || part.size() > 9)
        return -1;
    int value = 0;
    for (const char c : part) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// ---------------------------------------------------------------------------
// Assigning texts to Qt objects

namespace {

// Our texts break lines with CR LF; Qt widgets break at LF alone.
QString QtText(std::string_view text)
{
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // \r\n is replaced before lone \r, so a CR LF pair becomes one break, not two.
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QStringList QtLines(std::string_view text)
{
    QStringList lines;
    for (const std::string& line : SplitTextLines(text))
        lines << QString::fromStdString(line);
    return lines;
}

// Breadth first, so a direct child wins over a deeper namesake.
QObject* FindComponent(QObject* current, std::string_view name)
{
    // A blank name finds nothing instead of matching an unnamed child. Only descendants are
    // searched, never current itself.
    if (TrimText(name).empty())
        return nullptr;
    std::deque<QObject*> queue(current->children().begin(), current->children().end());
    while (!queue.empty()) {
        QObject* o = queue.front();
        queue.pop_front();
        if (SameTextAscii(o->objectName().toStdString(), name))
            return o;
        queue.insert(queue.end(), o->children().begin(), o->children().end());
    }
    return nullptr;
}

// A writable Qt property of string or string-list type, name ignoring case.
bool SetQtProperty(QObject* o, std::string_view name, std::string_view text)
{
    const QMetaObject* meta = o->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        // The first writable property whose name matches decides: a match of any type other than
        // string or string list returns false without trying later properties.
        if (!p.isWritable() || !SameTextAscii(p.name(), name))
            continue;
        if (p.metaType() == QMetaType::fromType<QString>())
            return p.write(o, QtText(text));
        if (p.metaType() == QMetaType::fromType<QStringList>())
            return p.write(o, QtLines(text));
        return false;
    }
    return false;
}

// The page of a tab widget or tool box shows its caption on the tab.
bool SetPageTitle(QWidget* page, const QString& text)
{
    // Walks up to the nearest tab widget or tool box, since a page's direct parent is the
    // container's internal stack. If that container does not list the widget as a page, the search
    // stops there with false.
    for (QWidget* p = page->parentWidget(); p != nullptr; p = p->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(p)) {
            const int index = tabs->indexOf(page);
            if (index < 0)
                return false;
            tabs->setTabText(index, text);
            return true;
        }
        if (auto* box = qobject_cast<QToolBox*>(p)) {
            const int index = box->indexOf(page);
            if (index < 0)
                return false;
            box->setItemText(index, text);
            return true;
        }
    }
    return false;
}

// Caption and Title: the visible heading of the object.
bool SetHeading(QObject* o, const QString& text, bool caption)
{
    // The order matters. Menus and group boxes come before the general widget test, and windows
    // and dock widgets get a window title. Caption alone also reaches actions, buttons and labels.
    // Next comes a writable string property "text" or "title", so a QLineEdit gets Caption as its
    // text. A widget that fits nothing else gets its window title.
    if (auto* menu = qobject_cast<QMenu*>(o)) {
        menu->setTitle(text);
        return true;
    }
    if (auto* group = qobject_cast<QGroupBox*>(o)) {
        group->setTitle(text);
        return true;
    }
    auto* widget = qobject_cast<QWidget*>(o);
    if (widget != nullptr && (widget->isWindow() || qobject_cast<QDockWidget*>(widget) != nullptr)) {
        widget->setWindowTitle(text);
        return true;
    }
    if (widget != nullptr && SetPageTitle(widget, text))
        return true;
    if (caption) {
        if (auto* action = qobject_cast<QAction*>(o)) {
            action->setText(text);
            return true;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(o)) {
            button->setText(text);
            return true;
        }
        if (auto* label = qobject_cast<QLabel*>(o)) {
            label->setText(text);
            return true;
        }
    }
    const int titleIndex = o->metaObject()->indexOfProperty(caption ? "text" : "title");
    if (titleIndex >= 0 && o->metaObject()->property(titleIndex).isWritable()
        && o->metaObject()->property(titleIndex).metaType() == QMetaType::fromType<QString>())
        return o->setProperty(caption ? "text" : "title", text);
    if (widget != nullptr) {
        widget->setWindowTitle(text);
        return true;
    }
    return false;
}

bool SetHint(QObject* o, const QString& text)
{
    // An action shows a hint both as a tool tip and in the status bar.
    if (auto* action = qobject_cast<QAction*>(o)) {
        action->setToolTip(text);
        action->setStatusTip(text);
        return true;
    }
    if (auto* widget = qobject_cast<QWidget*>(o)) {
        widget->setToolTip(text);
        return true;
    }
    return false;
}

// Items keep their data and the current entry when the count is unchanged.
bool SetItemList(QObject* o, const QStringList& lines)
{
    // With an unchanged count, only texts are replaced, keeping each item's data and the
    // selection. Otherwise the list is rebuilt, and the previous current index is restored if it
    // still exists.
    if (auto* combo = qobject_cast<QComboBox*>(o)) {
        if (combo->count() == lines.size()) {
            for (int i = 0; i < combo->count(); ++i)
                combo->setItemText(i, lines[i]);
        } else {
            const int current = combo->currentIndex();
            combo->clear();
            combo->addItems(lines);
            if (current < combo->count())
                combo->setCurrentIndex(current);
        }
        return true;
    }
    if (auto* list = qobject_cast<QListWidget*>(o)) {
        if (list->count() == lines.size()) {
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setText(lines[i]);
        } else {
            const int current = list->currentRow();
            list->clear();
            list->addItems(lines);
            if (current < list->count())
                list->setCurrentRow(current);
        }
        return true;
    }
    return false;
}

bool SetPlainText(QObject* o, const QString& text)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(o)) {
        plain->setPlainText(text);
        return true;
    }
    if (auto* rich = qobject_cast<QTextEdit*>(o)) {
        rich->setPlainText(text);
        return true;
    }
    return false;
}

bool AssignProperty(QObject* o, std::string_view name, std::string_view text)
{
    bool done = false;
    // Names compare ignoring ASCII case. When the special setter does not fit the object, the
    // generic property assignment is tried, so "Text" on a line edit reaches its text property.
    if (SameTextAscii(name, "Caption"))
        done = SetHeading(o, QtText(text), true);
    else if (SameTextAscii(name, "Title"))
        done = SetHeading(o, QtText(text), false);
    else if (SameTextAscii(name, "Hint"))
        done = SetHint(o, QtText(text));
    else if (SameTextAscii(name, "Items"))
        done = SetItemList(o, QtLines(text));
    else if (SameTextAscii(name, "Text") || SameTextAscii(name, "Lines"))
        done = SetPlainText(o, QtText(text));
    return done || SetQtProperty(o, name, text);
}

QString HeaderText(QAbstractItemModel* model, int column)
{
    return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

} // namespace

// ---------------------------------------------------------------------------
// TGUIHooker

TGUIHooker::TGUIHooker(TGUITranslator* translator)
    : QObject(translator), Translator(translator)
{
}

// Returning false lets every event continue to the window unchanged.
bool TGUIHooker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Polish || event->type() == QEvent::Show) {
        // Once per window: later showings must not undo texts set by code.
        watched->removeEventFilter(this);
        Translator->Translate();
    }
    return false;
}

// ---------------------------------------------------------------------------
// TGUITranslator

TGUITranslator::TGUITranslator(QObject* owner)
    : QObject(owner)
{
    // Connect does nothing here unless the GUI connection is already enabled and the owner is a
    // widget.
    Registry().push_back(this);
    Connect();
}

TGUITranslator::~TGUITranslator()
{
    auto& list = Registry();
    // Erase-remove drops every registry entry for this translator, so SetGlobalLanguage never
    // reaches a destroyed one.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The hooker goes with its Qt parent; a deleted filter leaves the owner's
    // filter list by itself.
}

void TGUITranslator::Connect()
{
    auto* window = qobject_cast<QWidget*>(Owner());
    // A hooker is installed at most once, only with the GUI connection enabled and only on a
    // widget owner.
    if (!FIsGUIConnected || FHooker != nullptr || window == nullptr)
        return;
    // The hooker is a Qt child of the translator, so it is deleted together with it.
    FHooker = new TGUIHooker(this);
    window->installEventFilter(FHooker);
}

void TGUITranslator::Disconnect()
{
    if (FHooker == nullptr)
        return;
    if (Owner() != nullptr)
        Owner()->removeEventFilter(FHooker);
    delete FHooker;
    FHooker = nullptr;
}

void TGUITranslator::SetIsGUIConnected(bool value)
{
    FIsGUIConnected = value;
    if (value)
        Connect();
    else
        Disconnect();
}

void TGUITranslator::SetActiveLanguage(std::string name)
{
    // The new text is applied at once. While the translator follows the global language,
    // EffectiveLanguage ignores this value.
    FActiveLanguage = std::move(name);
    Translate();
}

std::string TGUITranslator::EffectiveLanguage() const
{
    return FGlobalActiveLanguage ? GlobalLanguage() : FActiveLanguage;
}

void TGUITranslator::Translate()
{
    int language = 0;
    // If the language is not in the table, no text changes, but OnTranslate still runs. Keys that
    // fail to apply are skipped silently.
    if (FTranslations.FindLanguage(EffectiveLanguage(), language)) {
        for (int i = 0; i < FTranslations.ItemCount(); ++i)
            ApplyText(FTranslations.Items()[static_cast<std::size_t>(i)], FTranslations.Text(language, i));
    }
    if (OnTranslate)
        OnTranslate(*this);
}

std::string TGUITranslator::TranslateItem(std::string_view key) const
{
    return FTranslations.GetText(EffectiveLanguage(), key);
}

bool TGUITranslator::ApplyText(std::string_view path, std::string_view text)
{
    std::vector<std::string> parts;
    QObject* current = Owner();
    if (current == nullptr || !SplitTranslationPath(path, parts))
        return false;

    // Every part except the last names an object on the way down; the last part is the property to
    // set.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string& part = parts[i];
        auto* view = qobject_cast<QAbstractItemView*>(current);
        QAbstractItemModel* model = view != nullptr ? view->model() : nullptr;
        // "ROOT.lvItems.Header.Columns.2.Text" traces as follows: lvItems is found, Header is
        // skipped, and Columns sits at i = 2 with size 5, so 2 + 3 matches and the text goes to
        // header column 2.
        if (model != nullptr && SameTextAscii(part, "Header"))
            continue; // the view stands for its header
        if (model != nullptr && SameTextAscii(part, "Columns")) {
            // Exactly "Columns.N.Text" or "Columns.N.Caption" must follow.
            if (i + 3 != parts.size()
                || !(SameTextAscii(parts[i + 2], "Text") || SameTextAscii(parts[i + 2], "Caption")))
                return false;
            int column = CollectionIdentifier(parts[i + 1]);
            // A non-numeric or out-of-range index falls back to matching each column's current
            // header text against any language's text of this same key.
            if (column < 0 || column >= model->columnCount()) {
                // Columns recreated since the table was made: find the column
                // by its current text in any language of the key.
                column = -1;
                for (int c = 0; c < model->columnCount() && column < 0; ++c)
                    if (FTranslations.IsTextOf(path, HeaderText(model, c).toStdString()))
                        column = c;
                if (column < 0)
                    return false;
            }
            // The result is whatever the model reports; a model that refuses header changes yields
            // false.
            return model->setHeaderData(column, Qt::Horizontal, QtText(text), Qt::DisplayRole);
        }
        // Each step searches breadth first beneath the object reached so far, so a path can name
        // nested widgets step by step.
        current = FindComponent(current, part);
        if (current == nullptr)
            return false;
    }
    return AssignProperty(current, parts.back(), text);
}

} // namespace nocteva
