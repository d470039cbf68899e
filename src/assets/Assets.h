#pragma once

#include <QString>

class QPixmap;
class Sound;

// Card faces in CardValue order (1..54).
#define ZNK_CARD_PICTURES(X) \
    X(ThreeH) \
    X(ThreeC) \
    X(ThreeD) \
    X(ThreeS) \
    X(FourH) \
    X(FourC) \
    X(FourD) \
    X(FourS) \
    X(FiveH) \
    X(FiveC) \
    X(FiveD) \
    X(FiveS) \
    X(SixH) \
    X(SixC) \
    X(SixD) \
    X(SixS) \
    X(SevenH) \
    X(SevenC) \
    X(SevenD) \
    X(SevenS) \
    X(EightH) \
    X(EightC) \
    X(EightD) \
    X(EightS) \
    X(NineH) \
    X(NineC) \
    X(NineD) \
    X(NineS) \
    X(TenH) \
    X(TenC) \
    X(TenD) \
    X(TenS) \
    X(JackH) \
    X(JackC) \
    X(JackD) \
    X(JackS) \
    X(QueenH) \
    X(QueenC) \
    X(QueenD) \
    X(QueenS) \
    X(KingH) \
    X(KingC) \
    X(KingD) \
    X(KingS) \
    X(AceH) \
    X(AceC) \
    X(AceD) \
    X(AceS) \
    X(TwoH) \
    X(TwoC) \
    X(TwoD) \
    X(TwoS) \
    X(JokerBlack) \
    X(JokerRed)

// Winners' fireworks frames in frame order (1..23).
#define ZNK_FIREWORK_PICTURES(X) \
    X(Fireworks1) \
    X(Fireworks2) \
    X(Fireworks3) \
    X(Fireworks4) \
    X(Fireworks5) \
    X(Fireworks6) \
    X(Fireworks7) \
    X(Fireworks8) \
    X(Fireworks9) \
    X(Fireworks10) \
    X(Fireworks11) \
    X(Fireworks12) \
    X(Fireworks13) \
    X(Fireworks14) \
    X(Fireworks15) \
    X(Fireworks16) \
    X(Fireworks17) \
    X(Fireworks18) \
    X(Fireworks19) \
    X(Fireworks20) \
    X(Fireworks21) \
    X(Fireworks22) \
    X(Fireworks23)

// The other pictures, with whether their background is transparent.
#define ZNK_OTHER_PICTURES(X) \
    X(Back, false) \
    X(NoDiscard, false) \
    X(NoFoot, true) \
    X(NoHand, true) \
    X(OnButton, true) \
    X(OffButton, true) \
    X(Smiley, true) \
    X(Lock, true)

#define ZNK_SOUNDS(X) \
    X(Overfx) \
    X(Glassfx) \
    X(Enterfx) \
    X(Discardfx) \
    X(Outfx) \
    X(Dealfx) \
    X(Turnfx) \
    X(Shufflefx) \
    X(Playfx) \
    X(AOOGA) \
    X(Cowbell)

// The program's pictures and sounds: one accessor per asset, loaded from the resources on
// first use; every call hands out the same object until ReleaseAll.
class Assets
{
public:
#define ZNK_PICTURE_ACCESSOR(n) static const QPixmap* n();
#define ZNK_PICTURE_ACCESSOR2(n, t) static const QPixmap* n();
#define ZNK_SOUND_ACCESSOR(n) static const Sound* n();
    ZNK_CARD_PICTURES(ZNK_PICTURE_ACCESSOR)
    ZNK_FIREWORK_PICTURES(ZNK_PICTURE_ACCESSOR)
    ZNK_OTHER_PICTURES(ZNK_PICTURE_ACCESSOR2)
    ZNK_SOUNDS(ZNK_SOUND_ACCESSOR)
#undef ZNK_PICTURE_ACCESSOR
#undef ZNK_PICTURE_ACCESSOR2
#undef ZNK_SOUND_ACCESSOR

    // Card face of a CardValue 1..54, nullptr otherwise.
    static const QPixmap* Card(int value);
    // Drops every loaded asset; the next accessor call loads it again.
    static void ReleaseAll();
    // How many times an asset was read from the resources (tests check load-once).
    static int Loads();
    // How many times a transparent picture was marked transparent.
    static int TransparencyMarks();
};
