/*
 * Forwards book work to m_bookTable and the local player's moves to m_moves. Book work covers the
 * black, red and wild counts, book checks, and adding, removing and undoing books. The moves
 * include the hand, book and discard mouse events and the discard paint. The initial meld minimum
 * is the one exception: MeldEstimate computes it from the rounds choice and the round alone. As
 * MeldTable, the window supplies the local book choices from the Black, Red and Wild option menus.
 * It also decodes stored foot cards through RoundScore.
 */
#include "gamewindow/Game.h"

#include "shell/AppMenus.h"
#include "melding/MeldEstimate.h"
#include "rounds/RoundScore.h"

// The book table and the local player's moves live in melding; the window's names forward.

void Game::SetRBWP(int black, int red, int wild, bool partners) { m_bookTable->SetRBWP(black, red, wild, partners); }
void Game::ShowPartners(bool on) { m_bookTable->ShowPartners(on); }
void Game::SetLocalRBWP() { m_bookTable->SetLocalRBWP(); }
bool Game::HasBlack(int32_t n) const { return m_bookTable->HasBlack(n); }
bool Game::HasRed(int32_t n) const { return m_bookTable->HasRed(n); }
bool Game::HasRedBlack(const QString& name) const { return m_bookTable->HasRedBlack(name); }
bool Game::CheckBook(int book, int slot, int32_t card) const { return m_bookTable->CheckBook(book, slot, card); }
QVector<MeldCheck::Book> Game::SideBooks(int seat) const { return m_bookTable->SideBooks(seat); }
// Takes either wire text or parsed BookData. The Meld returned is what ApplyMeld cuts down to
// flags.
Game::Meld Game::AddBook(const QString& data) { return m_bookTable->AddBook(data); }
Game::Meld Game::AddBook(const GameLine::BookData& meld) { return m_bookTable->AddBook(meld); }
bool Game::RemoveBook(const QString& data) { return m_bookTable->RemoveBook(data); }
bool Game::RemoveBook(const GameLine::NoBookData& takeBack) { return m_bookTable->RemoveBook(takeBack); }
bool Game::UndoMark(const QString& data) { return m_bookTable->UndoMark(data); }
bool Game::UndoMark(const std::optional<GameLine::UndoData>& undo) { return m_bookTable->UndoMark(undo); }
void Game::UndoBooks(int seat) { m_bookTable->UndoBooks(seat); }
void Game::ResetBook(BookCanvas* book) { m_bookTable->ResetBook(book); }
void Game::NoUndo(int seat) { m_bookTable->NoUndo(seat); }

bool Game::CanMeld(bool withDiscard) { return m_moves->CanMeld(withDiscard); }
void Game::CheckMeld() { m_moves->CheckMeld(); }
bool Game::GoGreen() { return m_moves->GoGreen(); }
// Reads no table state; the same arguments always give the same minimum.
int32_t Game::InitialMinimum(int roundsChoice, int round) { return MeldEstimate::Minimum(roundsChoice, round); }
bool Game::DrawOffered() const { return m_moves->DrawOffered(); }
bool Game::DiscardCard(int32_t card) { return m_moves->DiscardCard(card); }
bool Game::MeldOnto(int book, const QVector<int32_t>& cards) { return m_moves->MeldOnto(book, cards); }
bool Game::TakePile(int book, const QVector<int32_t>& cards) { return m_moves->TakePile(book, cards); }

bool Game::Hand_MouseDown(int x, int y) { return m_moves->Hand_MouseDown(x, y); }
bool Game::Books_MouseDown(int book, int x, int y) { return m_moves->Books_MouseDown(book, x, y); }
bool Game::Discard_MouseDown(int x, int y) { return m_moves->Discard_MouseDown(x, y); }
void Game::Discard_Paint(QPainter& g) { m_moves->Discard_Paint(g); }
void Game::Draw_Action() { m_moves->Draw_Action(); }

// --- MeldTable

MeldTable::BookChoices Game::LocalBookChoices() const
{
    // The choices are listed black, red, wild, filling BookChoices' members in their declared
    // order.
    return {AppMenus::Choice(AppMenus::BlackOption()), AppMenus::Choice(AppMenus::RedOption()),
            AppMenus::Choice(AppMenus::WildOption())};
}

QVector<int32_t> Game::StoredFootCards(const QString& stored) const
{
    return RoundScore::FootCards(stored);
}
