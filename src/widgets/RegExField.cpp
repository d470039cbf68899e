/*
 * Filters a line edit through a pattern whose matches are removed: what is left must be empty or
 * made only of words that start with an accented letter. Key presses are checked in event before
 * the line edit sees them, and every text change is checked again in EventTextChange, which
 * empties the field on failure. Open builds RegVal from RegExPattern, so until it runs the pattern
 * is empty and nothing is filtered.
 */
#include "widgets/RegExField.h"

#include <QKeyEvent>

#include "widgets/TypedKey.h"

RegExField::RegExField(QWidget* parent) : QLineEdit(parent)
{
    QFont f(QStringLiteral("Comic Sans MS"));
    f.setPixelSize(12);
    setFont(f);
    connect(this, &QLineEdit::textChanged, this, [this] { EventTextChange(); });
}

void RegExField::Open()
{
    const QString pattern = RegExPattern ? RegExPattern() : QString();
    RegVal = QRegularExpression(pattern);
    QWidget* next = TabField;
    // SetTabField may replace the target through its reference, and the result is stored back.
    if (SetTabField)
        SetTabField(next);
    TabField = next;
    if (Opened)
        Opened();
}

QString RegExField::Leftover(const QString& text) const
{
    // A pattern that does not compile removes nothing, so only accented letters get through.
    if (!RegVal.isValid())
        return text;
    QString rest = text;
    rest.remove(RegVal);
    return rest;
}

bool RegExField::WordsAccented(const QString& leftover) const
{
    for (const QString& word : leftover.split(u' ')) {
        // An empty word, from a leading, trailing or doubled blank, fails; the leftover " " splits
        // into two empty words.
        if (word.isEmpty())
            return false;
        const char16_t c = word.at(0).unicode();
        // For example, é (233) passes; with LettersOnly set, 215 and 247 fail.
        if (c < 192 || c > 255 || (LettersOnly && (c == 215 || c == 247)))
            return false;
    }
    return true;
}

bool RegExField::EventKeyDown(const QString& key)
{
    const int c = key.isEmpty() ? 0 : key.at(0).unicode();
    // Codes 13, 3 and 10 count as Return and never reach the text.
    if (c == 13 || c == 3 || c == 10) {
        if (EnterKey)
            EnterKey();
        return true;
    }
    // Codes 8, 28 and 29 always go on to the line edit unfiltered.
    if (c == 8 || c == 28 || c == 29)
        return false;
    if (c == 9 && TabField) {
        TabField->setFocus(Qt::TabFocusReason);
        return true;
    }
    const QString leftover = Leftover(key);
    // An empty pattern filters nothing, and an empty leftover means every character matched.
    if (RegVal.pattern().isEmpty() || leftover.isEmpty())
        return false;
    return !WordsAccented(leftover);
}

void RegExField::EventTextChange()
{
    if (!RegVal.pattern().isEmpty()) {
        const QString leftover = Leftover(text());
        if (!leftover.isEmpty() && !WordsAccented(leftover)) {
            // Emptying is itself a change and comes back here with "".
            setText(QString());
            return;
        }
    }
    if (TextChanged)
        TextChanged();
}

bool RegExField::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Command keys skip the filter.
        if (!TypedKey::IsCommand(*key) && EventKeyDown(TypedKey::Text(*key))) {
            key->accept();
            return true;
        }
    }
    return QLineEdit::event(e);
}
