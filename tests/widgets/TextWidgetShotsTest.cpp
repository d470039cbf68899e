// Renders the text widgets in their main states to build/widget-shots/, for a person to look at.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "assets/Assets.h"
#include "shell/RuleCells.h"
#include "shell/znkGlobals.h"
#include "widgets/OnOffButton.h"
#include "widgets/PlayerText.h"
#include "widgets/RegExField.h"
#include "widgets/RulesList.h"
#include "widgets/ScrollField.h"

namespace {

// Finds the build folder by walking up from the test executable's folder until one holds
// CMakeCache.txt. If no folder up to the root has it, the executable's own folder is used. It then
// creates widget-shots there and returns that path.
QString ShotsFolder()
{
    QDir dir(QCoreApplication::applicationDirPath());
    // The build folder is the one that holds CMakeCache.txt.
    for (QDir up = dir; ; ) {
        if (QFileInfo::exists(up.filePath(QStringLiteral("CMakeCache.txt")))) {
            dir = up;
            break;
        }
        // cdUp() fails once the root is reached, which ends the walk with dir still pointing at
        // the executable's folder.
        if (!up.cdUp())
            break;
    }
    // mkpath also succeeds when the folder already exists, so calling this once per shot is
    // harmless.
    dir.mkpath(QStringLiteral("widget-shots"));
    return dir.filePath(QStringLiteral("widget-shots"));
}

// The Game window's background, behind labels that do not fill their own.
void TableBackground(QWidget& w)
{
    QPalette p = w.palette();
    p.setColor(QPalette::Window, QColor(0xF8, 0xF8, 0xFF));
    w.setPalette(p);
    // Without auto-fill the Window colour set above is never painted, and the label would show
    // whatever lies behind it.
    w.setAutoFillBackground(true);
}

// Returns true as soon as any pixel differs from the top-left one. A grab of a single flat colour,
// such as a widget that drew nothing, gives false.
bool Varied(const QImage& img)
{
    const QRgb first = img.pixel(0, 0);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != first)
                return true;
    return false;
}

class TextWidgetShots : public ::testing::Test
{
protected:
    // processEvents() lets the pending show, layout and paint events run before grab(). If saving
    // fails, the ASSERT returns from Shot at once, so that image never reaches the sheet and the
    // widget is left shown.
    void Shot(QWidget& w, const QString& name)
    {
        w.show();
        QCoreApplication::processEvents();
        const QImage img = w.grab().toImage();
        const QString path = QDir(ShotsFolder()).filePath(name + QStringLiteral(".png"));
        ASSERT_TRUE(img.save(path)) << path.toStdString();
        EXPECT_TRUE(Varied(img)) << name.toStdString();
        sheet.push_back({name, img});
        w.hide();
    }

    // The sheet is as wide as the widest shot plus 8. Each shot adds its height plus 22: 18 above
    // the image for the label, whose baseline sits at 14, and 4 below it. For example, shots of
    // 460x80 and 650x89 give a 658x213 sheet.
    void TearDown() override
    {
        // Everything on one sheet, labelled, for a quick look.
        int width = 0, height = 0;
        for (const auto& s : sheet) {
            width = std::max(width, s.second.width() + 8);
            height += s.second.height() + 22;
        }
        QImage all(width, height, QImage::Format_RGB32);
        all.fill(Qt::lightGray);
        QPainter p(&all);
        int y = 0;
        for (const auto& s : sheet) {
            p.setPen(Qt::black);
            p.drawText(4, y + 14, s.first);
            p.drawImage(4, y + 18, s.second);
            y += s.second.height() + 22;
        }
        p.end();
        all.save(QDir(ShotsFolder()).filePath(sheetName + QStringLiteral(".png")));
        // The RulesList test leaves RoundIdx at 3. Resetting it here means the next test starts
        // from round 0.
        znkGlobals::RoundIdx = 0;
    }

    std::vector<std::pair<QString, QImage>> sheet;
    QString sheetName;
};

// The limits are set before any line is added. TimeStamp is switched on only after the first line,
// so the banner goes in with it off and every later line with it on.
void FillChat(ScrollField& chat)
{
    chat.LineLimit = 75;
    chat.LineSave = 25;
    chat.Add(QStringLiteral("Quillory Online v2.7"));
    chat.TimeStamp = true;
    chat.Add(QStringLiteral("*Hosting on port 6900"));
    chat.Add(QStringLiteral("*Bob has joined the table"));
    chat.Add(QStringLiteral("[Bob] hello, who deals?"));
    chat.Add(QStringLiteral("*Shuffling 4 decks"));
    chat.AddFoot(QStringLiteral("Your"), QStringLiteral("1|33|50|53|54|12|27|44"));
    chat.Add(QStringLiteral("[Alice] good luck [all]"));
}

} // namespace

TEST_F(TextWidgetShots, ChatPane)
{
    sheetName = QStringLiteral("ScrollField-all");
    // Each size gets a fresh ScrollField, so no state carries over from one shot to the next.
    const struct { const char* name; int w, h; } sizes[] = {
        {"small", 460, 80}, {"medium", 650, 89}, {"large", 832, 89}};
    for (const auto& s : sizes) {
        ScrollField chat;
        chat.resize(s.w, s.h);
        chat.Open();
        FillChat(chat);
        Shot(chat, QStringLiteral("ScrollField-chat-%1").arg(QLatin1String(s.name)));
    }
    ScrollField empty;
    empty.resize(460, 80);
    empty.Open();
    Shot(empty, QStringLiteral("ScrollField-empty"));

    ScrollField scrolled;
    scrolled.resize(460, 80);
    scrolled.Open();
    FillChat(scrolled);
    // The pane is shown before it is scrolled back to position 1. The line added afterwards
    // therefore arrives while the reader is not at the bottom.
    scrolled.show();
    scrolled.SetScrollPosition(1);
    scrolled.Add(QStringLiteral("*a line the reader has not seen yet"));
    Shot(scrolled, QStringLiteral("ScrollField-scrolled-back"));

    ScrollField lobby;
    lobby.resize(470, 76);
    lobby.Open();
    lobby.LineLimit = 75;
    lobby.LineSave = 25;
    lobby.Add(QStringLiteral("*Welcome to the lobby"));
    lobby.Add(QStringLiteral("[Carol] anyone up for a game?"));
    lobby.Add(QStringLiteral("[Dave] hosting in a minute"));
    Shot(lobby, QStringLiteral("ScrollField-lobby"));
}

TEST_F(TextWidgetShots, EntryFields)
{
    sheetName = QStringLiteral("RegExField-all");
    RegExField send;
    send.resize(590, 22);
    send.setMaxLength(200);
    send.Open();
    Shot(send, QStringLiteral("RegExField-send-empty"));
    send.setText(QStringLiteral("nice meld! anyone need a red three?"));
    Shot(send, QStringLiteral("RegExField-send-text"));

    RegExField name;
    name.resize(170, 22);
    // The pattern is set before Open(). The text then given contains a letter outside a-zA-Z, and
    // the shot records how the field shows it.
    name.RegExPattern = [] { return QStringLiteral(R"([\x08\x09a-zA-Z0-9])"); };
    name.Open();
    name.setText(QStringLiteral("Jos\u00E9"));
    Shot(name, QStringLiteral("RegExField-name"));
    name.setEnabled(false);
    Shot(name, QStringLiteral("RegExField-name-disabled"));
}

TEST_F(TextWidgetShots, SeatLabels)
{
    sheetName = QStringLiteral("PlayerText-all");
    struct State
    {
        const char* name;
        const char* text;
        bool disabled;
        bool onTurn;
    };
    const State states[] = {
        {"click-to-play", "[ Click to Play ]", false, false},
        {"waiting", "[ Waiting for Player ]", false, false},
        {"disabled", "Carol", true, false},
        {"on-turn", "Bob", false, true},
    };
    // Every label is 130x13 on the table background. The on-turn state is the only one that
    // changes the text colour, and the disabled state is the only one that passes true to Disable.
    for (const State& s : states) {
        PlayerText label(QString::fromLatin1(s.text));
        label.resize(130, 13);
        TableBackground(label);
        if (s.onTurn)
            label.SetTextColor(QColor(0x00, 0x00, 0xFF));
        label.Disable(s.disabled);
        if (s.onTurn)
            label.SetTextColor(QColor(0x00, 0x00, 0xFF));
        Shot(label, QStringLiteral("PlayerText-%1").arg(QLatin1String(s.name)));
    }
}

TEST_F(TextWidgetShots, LobbyButtons)
{
    sheetName = QStringLiteral("OnOffButton-all");
    // The same button is shot twice, disabled and then enabled, both times with the off icon. The
    // offline button is a separate widget with the on icon.
    OnOffButton online(QStringLiteral("Online"));
    online.SetIcon(Assets::OffButton());
    online.resize(100, 22);
    online.setEnabled(false);
    Shot(online, QStringLiteral("OnOffButton-online-disabled"));
    online.setEnabled(true);
    Shot(online, QStringLiteral("OnOffButton-online"));
    OnOffButton offline(QStringLiteral("Offline"));
    offline.SetIcon(Assets::OnButton());
    offline.resize(100, 22);
    Shot(offline, QStringLiteral("OnOffButton-offline"));
}

TEST_F(TextWidgetShots, RulesList)
{
    sheetName = QStringLiteral("RulesList-all");
    RuleCells cells;
    bool canPlay = false;
    // Fills column 2 of rows 0 to 5, and column 0 of rows 0 and 4. The list reads these cells
    // through the RuleCells it is built on.
    auto setRules = [&] {
        cells.SetCell(0, 0, QStringLiteral("2"));
        cells.SetCell(0, 2, QStringLiteral("Players x2"));
        cells.SetCell(1, 2, QStringLiteral("50/90/120/150"));
        cells.SetCell(2, 2, QStringLiteral("500/1000"));
        cells.SetCell(3, 2, QStringLiteral("5/300"));
        cells.SetCell(4, 0, QStringLiteral("7"));
        cells.SetCell(4, 2, QStringLiteral("Draw All"));
        cells.SetCell(5, 2, QStringLiteral("2/1"));
    };
    for (int height : {80, 89}) {
        RulesList list(cells, nullptr);
        // canPlay is captured by reference, so assigning it between shots changes what the list
        // gets back without rebuilding the list.
        list.CanPlay = [&] { return canPlay; };
        list.resize(170, height);
        const QString size = height == 80 ? QStringLiteral("small") : QStringLiteral("large");
        // cells and RoundIdx outlive one pass of the loop. Resetting both here means the second
        // height starts from the same blank state as the first, not from round 3 with the rules
        // already filled.
        cells.Reset();
        znkGlobals::RoundIdx = 0;
        Shot(list, QStringLiteral("RulesList-initial-%1").arg(size));
        setRules();
        Shot(list, QStringLiteral("RulesList-before-round-%1").arg(size));
        znkGlobals::RoundIdx = 3;
        canPlay = false;
        Shot(list, QStringLiteral("RulesList-round3-%1").arg(size));
        canPlay = true;
        cells.SetCell(2, 3, QStringLiteral("2"));
        Shot(list, QStringLiteral("RulesList-round3-melded-wild-%1").arg(size));
        // The last shot of each pass comes after header 2 is pressed, on top of the melded-wild
        // state.
        list.HeaderPressed(2);
        Shot(list, QStringLiteral("RulesList-autodraw-off-%1").arg(size));
    }
}
