#include "shell/znkGlobals.h"

#include <algorithm>

#include "assets/Assets.h"
#include "protocol/GameLine.h"
#include "protocol/cServer.h"
#include "shell/TableHooks.h"

// The host's stock: building and refilling it are announced to every player, so they sit with
// the host's server rather than with the plain card state.

namespace znkGlobals {

namespace {

void Announce(const QString& text)
{
    if (HostSocket)
        HostSocket->Send(GameLine::Chat(text));
    if (Table)
        Table->ChatAdd(text);
}

} // namespace

void ShuffleDeck()
{
    Discards.clear();
    RndDeck.clear();
    const int k = Options.Decks();
    const int seated = PlayerCount();
    const int decks = k > 1 ? 2 * seated : seated + k;
    Announce(GameLine::ShufflingDecks(decks));
    PlaySnd(Assets::Shufflefx());
    RndDeck.reserve(54 * std::max(decks, 0));
    for (int d = 0; d < decks; ++d)
        for (int v = 1; v <= 54; ++v)
            RndDeck.append(v);
    ShuffleStock();
}

bool CheckDeck()
{
    const int n = int(RndDeck.size());
    if (n >= 2)
        return true;
    const int d = int(Discards.size());
    if (n + d < 3)
        return false;
    Announce(GameLine::ShufflingDiscards(d));
    PlaySnd(Assets::Shufflefx());
    while (!Discards.isEmpty())
        RndDeck.append(Discards.takeLast());
    ShuffleStock();
    if (Table)
        Table->ShowNoDiscard();
    if (HostSocket)
        HostSocket->Send(GameLine::DisC(GameLine::PileToStock(), 0));
    return true;
}

} // namespace znkGlobals
