/*
 * Checks RegExField, a line edit whose filter comes from handlers it asks in Open: RegExPattern
 * supplies a pattern that a single typed character must match, SetTabField names the widget Tab
 * moves to, and Opened runs last. EventKeyDown judges each key, given as the text TypedKey
 * produces, and returns true when the key is consumed; line-end codes are consumed and raise
 * EnterKey. Text that is set or pasted is judged too, and a refused text empties the field. The
 * Field helper builds, wires and opens a field, counting its EnterKey and TextChanged runs.
 */
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "widgets/RegExField.h"
#include "widgets/TypedKey.h"

namespace {

// The owners' patterns, written as the windows write them.
const QString NamePattern = QStringLiteral(R"([\x08\x09a-zA-Z0-9])");
const QString AddressPattern = QStringLiteral(R"([\x08\x09a-zA-Z0-9.:])");
const QString ChatPattern = QStringLiteral(R"([\x20-\x7F])");

// Builds a one-character string from a code, for the control codes TypedKey reports and for
// characters beyond ASCII.
QString Code(int c)
{
    return QString(QChar(c));
}

// Sends a key press and release with the given text straight to the field.
void Type(QWidget* w, Qt::Key key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // sendEvent delivers straight to the field, so it need be neither shown nor focused.
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

struct Field
{
    explicit Field(const QString& pattern)
    {
        // A null pattern leaves RegExPattern unset, which is how these tests build a field with no
        // pattern.
        if (!pattern.isNull())
            f.RegExPattern = [pattern] { return pattern; };
        f.EnterKey = [this] { ++enters; };
        f.TextChanged = [this] { ++changes; };
        // Open comes after the handlers are set, because Open is where RegExPattern and
        // SetTabField are asked.
        f.Open();
    }
    RegExField f;
    int enters = 0;
    int changes = 0;
};

} // namespace

TEST(RegExFieldTest, OpenAsksThePatternThenTheTabFieldThenRaisesOpened)
{
    QStringList order;
    QWidget next;
    RegExField f;
    f.RegExPattern = [&] {
        order << QStringLiteral("pattern");
        return NamePattern;
    };
    f.SetTabField = [&](QWidget*& field) {
        order << QStringLiteral("tab");
        // TabField starts null and is passed by reference for the handler to fill in.
        EXPECT_EQ(field, nullptr);
        field = &next;
    };
    f.Opened = [&] { order << QStringLiteral("opened"); };
    f.Open();
    EXPECT_EQ(order, (QStringList{QStringLiteral("pattern"), QStringLiteral("tab"), QStringLiteral("opened")}));
    EXPECT_EQ(f.RegVal.pattern(), NamePattern);
    EXPECT_EQ(f.TabField, &next);

    // Open with no handlers set leaves an empty pattern and no tab field, and does not fail.
    RegExField bare;
    bare.Open();
    EXPECT_TRUE(bare.RegVal.pattern().isEmpty());
    EXPECT_EQ(bare.TabField, nullptr);
}

TEST(RegExFieldTest, KeyRule)
{
    struct Case
    {
        QString pattern;
        QString key;
        bool consumed;
        bool enter;
    };
    // A null QString, so Field leaves RegExPattern unset.
    const QString none;
    // Codes 192 to 255 pass every pattern, even one that fails to compile, while 191 and 256 just
    // outside are refused under the name pattern; Backspace and Tab arrive as 8 and 9 and match
    // the name pattern's own codes, Left and Right as 28 and 29 pass, but Up, Down, Escape and
    // Delete are refused unless the pattern admits them, as the chat range admits 127.
    const std::vector<Case> cases = {
        // Name fields: letters and digits, accented letters, editing keys.
        {NamePattern, QStringLiteral("a"), false, false},
        {NamePattern, QStringLiteral("Z"), false, false},
        {NamePattern, QStringLiteral("7"), false, false},
        {NamePattern, QStringLiteral("!"), true, false},
        {NamePattern, QStringLiteral(" "), true, false},
        {NamePattern, QStringLiteral("."), true, false},
        {NamePattern, Code(192), false, false},
        {NamePattern, Code(233), false, false},
        {NamePattern, Code(255), false, false},
        {NamePattern, Code(191), true, false},
        {NamePattern, Code(256), true, false},
        {NamePattern, Code(8), false, false},
        {NamePattern, Code(28), false, false},
        {NamePattern, Code(29), false, false},
        {NamePattern, Code(30), true, false},
        {NamePattern, Code(31), true, false},
        {NamePattern, Code(27), true, false},
        {NamePattern, Code(127), true, false},
        {NamePattern, Code(9), false, false},   // no TabField: the framework moves on
        {NamePattern, QString(), false, false}, // Home, End: no character
        {NamePattern, Code(13), true, true},
        {NamePattern, Code(3), true, true},
        {NamePattern, Code(10), true, true},
        {NamePattern, QStringLiteral("\r\n"), true, true},
        // The address field adds the dot and the colon.
        {AddressPattern, QStringLiteral("."), false, false},
        {AddressPattern, QStringLiteral(":"), false, false},
        {AddressPattern, QStringLiteral("/"), true, false},
        // Chat entries: printable characters and Delete; Tab and Escape are refused.
        {ChatPattern, QStringLiteral("a"), false, false},
        {ChatPattern, QStringLiteral(" "), false, false},
        {ChatPattern, QStringLiteral("~"), false, false},
        {ChatPattern, Code(127), false, false},
        {ChatPattern, Code(9), true, false},
        {ChatPattern, Code(27), true, false},
        {ChatPattern, Code(30), true, false},
        {ChatPattern, Code(233), false, false},
        {ChatPattern, Code(13), true, true},
        // No pattern: everything but the line ends goes through.
        {none, QStringLiteral("!"), false, false},
        {none, QStringLiteral(" "), false, false},
        {none, Code(9), false, false},
        {none, Code(27), false, false},
        {none, Code(127), false, false},
        {none, Code(13), true, true},
        {none, Code(3), true, true},
        // A pattern that does not compile lets only accented letters through.
        {QStringLiteral("[a-"), QStringLiteral("a"), true, false},
        {QStringLiteral("[a-"), Code(233), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pattern.toStdString() << " key code "
                                          << (c.key.isEmpty() ? -1 : int(c.key.at(0).unicode())));
        Field field(c.pattern);
        // EventKeyDown is called directly, with no key event; true means the key is consumed and
        // never reaches the field.
        EXPECT_EQ(field.f.EventKeyDown(c.key), c.consumed);
        EXPECT_EQ(field.enters, c.enter ? 1 : 0);
    }
}

TEST(RegExFieldTest, KeysAsTypedIntoTheField)
{
    struct Case
    {
        QString pattern;
        Qt::Key key;
        QString text;
        const char* before;
        const char* after;
    };
    // In the Key_unknown row the code is above 255 and refused by the pattern, so "Bo" stays;
    // Backspace carries no text yet still deletes, and Return raises EnterKey while adding
    // nothing.
    const std::vector<Case> cases = {
        {NamePattern, Qt::Key_A, QStringLiteral("a"), "Bo", "Boa"},
        {NamePattern, Qt::Key_5, QStringLiteral("5"), "Bo", "Bo5"},
        {NamePattern, Qt::Key_Exclam, QStringLiteral("!"), "Bo", "Bo"},
        {NamePattern, Qt::Key_Space, QStringLiteral(" "), "Bo", "Bo"},
        {NamePattern, Qt::Key_Eacute, QStringLiteral("\u00E9"), "Bo", "Bo\u00E9"},
        {NamePattern, Qt::Key_unknown, QStringLiteral("\u0142"), "Bo", "Bo"},
        {NamePattern, Qt::Key_Backspace, QString(), "Bo", "B"},
        {NamePattern, Qt::Key_Return, QStringLiteral("\r"), "Bo", "Bo"},
        {ChatPattern, Qt::Key_Space, QStringLiteral(" "), "hi", "hi "},
        {ChatPattern, Qt::Key_Exclam, QStringLiteral("!"), "hi", "hi!"},
        {ChatPattern, Qt::Key_Tab, QStringLiteral("\t"), "hi", "hi"},
        {QString(), Qt::Key_Exclam, QStringLiteral("!"), "12", "12!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pattern.toStdString() << " " << c.text.toStdString());
        Field field(c.pattern);
        field.f.setText(QString::fromUtf8(c.before));
        // Unlike EventKeyDown alone, this runs the field's whole key handling, so the result is
        // the text a user would see.
        Type(&field.f, c.key, c.text);
        EXPECT_EQ(field.f.text(), QString::fromUtf8(c.after));
    }
}

TEST(RegExFieldTest, EditingKeysAndRefusedDelete)
{
    Field name(NamePattern);
    name.f.setText(QStringLiteral("abc"));
    name.f.setCursorPosition(3);
    QTest::keyClick(&name.f, Qt::Key_Left);
    EXPECT_EQ(name.f.cursorPosition(), 2);
    QTest::keyClick(&name.f, Qt::Key_Right);
    EXPECT_EQ(name.f.cursorPosition(), 3);
    name.f.setCursorPosition(0);
    // Delete reaches the rule as code 127, which the name pattern refuses, so nothing is deleted;
    // the chat range ends at 7F and admits it.
    QTest::keyClick(&name.f, Qt::Key_Delete);
    EXPECT_EQ(name.f.text(), QStringLiteral("abc"));

    Field chat(ChatPattern);
    chat.f.setText(QStringLiteral("abc"));
    chat.f.setCursorPosition(0);
    QTest::keyClick(&chat.f, Qt::Key_Delete);
    EXPECT_EQ(chat.f.text(), QStringLiteral("bc"));
}

TEST(RegExFieldTest, ReturnRaisesEnterKeyAndEntersNothing)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        Field chat(ChatPattern);
        chat.f.setText(QStringLiteral("hello"));
        // Return and Enter reach the rule as 13 and 3; both raise EnterKey once and insert
        // nothing.
        QTest::keyClick(&chat.f, key);
        EXPECT_EQ(chat.enters, 1);
        EXPECT_EQ(chat.f.text(), QStringLiteral("hello"));
    }
    // A field without a handler takes Return quietly.
    RegExField bare;
    bare.Open();
    bare.setText(QStringLiteral("x"));
    // With no EnterKey handler, Return is still consumed and the text is left as it was.
    QTest::keyClick(&bare, Qt::Key_Return);
    EXPECT_EQ(bare.text(), QStringLiteral("x"));
}

TEST(RegExFieldTest, TabMovesTheFocusToTheTabField)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* joinName = new RegExField;
    auto* joinIP = new RegExField;
    auto* chat = new RegExField;
    layout->addWidget(joinName);
    layout->addWidget(joinIP);
    layout->addWidget(chat);
    // The two join fields name each other as tab fields, so Tab cycles between them.
    joinName->RegExPattern = [] { return NamePattern; };
    joinName->SetTabField = [&](QWidget*& f) { f = joinIP; };
    joinIP->RegExPattern = [] { return AddressPattern; };
    joinIP->SetTabField = [&](QWidget*& f) { f = joinName; };
    chat->RegExPattern = [] { return ChatPattern; };
    joinName->Open();
    joinIP->Open();
    chat->Open();
    window.show();
    // Focus is only held in the active window, so the window must be active before setFocus and
    // hasFocus mean anything.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    joinName->setFocus();
    joinName->setText(QStringLiteral("Bob"));
    QTest::keyClick(joinName, Qt::Key_Tab);
    EXPECT_TRUE(joinIP->hasFocus());
    // Tab is consumed once the focus has moved, so no tab character lands in the field it leaves.
    EXPECT_EQ(joinName->text(), QStringLiteral("Bob"));
    QTest::keyClick(joinIP, Qt::Key_Tab);
    EXPECT_TRUE(joinName->hasFocus());

    // The chat entry has no tab field: Tab is refused and the focus stays.
    chat->setFocus();
    QTest::keyClick(chat, Qt::Key_Tab);
    EXPECT_TRUE(chat->hasFocus());
    EXPECT_EQ(chat->text(), QString());
}

TEST(RegExFieldTest, TextRule)
{
    struct Case
    {
        QString pattern;
        QString text;
        QString kept;
    };
    const QString none;
    // Each case keeps either the whole text or nothing: a refused text is never trimmed to its
    // accepted part, as "Bob Smith" shows.
    const std::vector<Case> cases = {
        {ChatPattern, QStringLiteral("hello world!"), QStringLiteral("hello world!")},
        {ChatPattern, QStringLiteral("tab\there"), QString()},
        {ChatPattern, QStringLiteral("caf\u00E9 ok"), QStringLiteral("caf\u00E9 ok")},
        {NamePattern, QStringLiteral("Bob42"), QStringLiteral("Bob42")},
        {NamePattern, QStringLiteral("Bob Smith"), QString()},
        {NamePattern, QStringLiteral(" Bob"), QString()},
        {NamePattern, QStringLiteral("Jos\u00E9"), QStringLiteral("Jos\u00E9")},
        {NamePattern, QStringLiteral("\u00C9lodie \u00C1lvarez"), QStringLiteral("\u00C9lodie \u00C1lvarez")},
        {NamePattern, QStringLiteral("\u00E9  \u00E9"), QString()},
        {NamePattern, QStringLiteral("Bob!"), QString()},
        {NamePattern, QStringLiteral("Zo\u0142"), QString()},
        // Only the first character after each blank is judged.
        {NamePattern, QStringLiteral("J\u00E9!x"), QStringLiteral("J\u00E9!x")},
        {NamePattern, QStringLiteral("Jo!\u00E9"), QString()},
        {AddressPattern, QStringLiteral("10.0.0.1:6900"), QStringLiteral("10.0.0.1:6900")},
        {AddressPattern, QStringLiteral("host/path"), QString()},
        {none, QStringLiteral("a b\t!"), QStringLiteral("a b\t!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Field field(c.pattern);
        field.f.setText(c.text);
        // Open runs before setText, so the single change counted is this setText, whether it kept
        // the text or emptied it.
        EXPECT_EQ(field.f.text(), c.kept);
        // A refused text is not reported; emptying the field is, as any change.
        EXPECT_EQ(field.changes, 1);
    }
}

TEST(RegExFieldTest, AFieldOfLettersTakesTimesAndDivideAsSigns)
{
    // The times and divide signs lie inside the 192 to 255 band that passes any pattern;
    // LettersOnly takes out just these two.
    const QString times = Code(215), divide = Code(247);
    struct Case
    {
        bool lettersOnly;
        QString key;
        bool consumed;
    };
    const std::vector<Case> keys = {
        {true, times, true},  {true, divide, true},  {true, Code(233), false}, {true, QStringLiteral("a"), false},
        {false, times, false}, {false, divide, false},
    };
    for (const Case& c : keys) {
        SCOPED_TRACE(::testing::Message() << c.lettersOnly << " key code " << int(c.key.at(0).unicode()));
        Field field(NamePattern);
        // LettersOnly is set after Open, so it is read when a key or text is judged, not when the
        // field opens.
        field.f.LettersOnly = c.lettersOnly;
        EXPECT_EQ(field.f.EventKeyDown(c.key), c.consumed);
    }
    struct Text
    {
        QString text;
        QString kept;
    };
    const std::vector<Text> texts = {
        {times + QStringLiteral("1"), QString()},
        {divide + divide, QString()},
        {QStringLiteral("Zo\u00EB"), QStringLiteral("Zo\u00EB")},
        // Only the first character after each blank is judged, as for any other sign.
        {QStringLiteral("J\u00E9") + times, QStringLiteral("J\u00E9") + times},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.text.toStdString());
        Field field(NamePattern);
        field.f.LettersOnly = true;
        field.f.setText(t.text);
        EXPECT_EQ(field.f.text(), t.kept);
    }
}

TEST(RegExFieldTest, PastingARefusedTextEmptiesTheField)
{
    struct Case
    {
        QString pattern;
        QString start;
        QString pasted;
        QString result;
    };
    const std::vector<Case> cases = {
        {ChatPattern, QStringLiteral("hi "), QStringLiteral("a\tb"), QString()},
        {NamePattern, QStringLiteral("Bo"), QStringLiteral("b Jo"), QString()},
        {NamePattern, QStringLiteral("Bo"), QStringLiteral("b\u00E9"), QStringLiteral("Bob\u00E9")},
        {ChatPattern, QStringLiteral("hi "), QStringLiteral("there"), QStringLiteral("hi there")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        Field field(c.pattern);
        field.f.setText(c.start);
        // With the cursor at the end the paste appends, so "Bo" and "bé" make "Bobé".
        field.f.setCursorPosition(int(c.start.size()));
        QApplication::clipboard()->setText(c.pasted);
        // Paste is a command: the key filter lets it through to the text rule.
        QTest::keyClick(&field.f, Qt::Key_V, Qt::ControlModifier);
        // A refused paste empties the whole field, the start text included, rather than leaving it
        // as it was before the paste.
        EXPECT_EQ(field.f.text(), c.result);
    }
}

TEST(RegExFieldTest, TypedKeyCodes)
{
    struct Case
    {
        Qt::Key key;
        QString text;
        QString typed;
    };
    const std::vector<Case> cases = {
        {Qt::Key_Return, QStringLiteral("\r"), Code(13)},   {Qt::Key_Enter, QStringLiteral("\r"), Code(3)},
        {Qt::Key_Backspace, QString(), Code(8)},             {Qt::Key_Tab, QStringLiteral("\t"), Code(9)},
        {Qt::Key_Backtab, QString(), Code(9)},               {Qt::Key_Escape, QString(), Code(27)},
        {Qt::Key_Left, QString(), Code(28)},                 {Qt::Key_Right, QString(), Code(29)},
        {Qt::Key_Up, QString(), Code(30)},                   {Qt::Key_Down, QString(), Code(31)},
        {Qt::Key_Delete, QString(), Code(127)},              {Qt::Key_Home, QString(), QString()},
        {Qt::Key_A, QStringLiteral("A"), QStringLiteral("A")}, {Qt::Key_Eacute, QStringLiteral("\u00E9"), Code(233)},
    };
    for (const Case& c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, Qt::NoModifier, c.text);
        // Keys with no character get the control codes the key rule uses, so Left becomes 28; Home
        // gets none and reaches EventKeyDown as an empty string, and Return and Enter both carry a
        // carriage return but map to 13 and 3.
        EXPECT_EQ(TypedKey::Text(e), c.typed) << c.key;
    }
    // Control+V counts as a command and so passes the key rule; a Control and Alt chord that types
    // "@" and Shift+A both count as typed characters.
    EXPECT_TRUE(TypedKey::IsCommand(QKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, "\x16")));
    EXPECT_FALSE(TypedKey::IsCommand(QKeyEvent(QEvent::KeyPress, Qt::Key_At, Qt::ControlModifier | Qt::AltModifier, "@")));
    EXPECT_FALSE(TypedKey::IsCommand(QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, "A")));
}
