#pragma once

#include <QPixmap>
#include <QRgb>
#include <QSize>

// Card pictures (faces from znkGlobals::TheDeck, the back), rendered once per size and kept: every redraw of the
// table reuses the same pictures instead of scaling or masking a face again.
class CardFaces
{
public:
    // Full size of a card face.
    static constexpr int Width = 71;
    static constexpr int Height = 96;

    // The face of a CardValue at the given size; a null pixmap when the deck has no picture.
    static QPixmap Scaled(int value, QSize size);
    // Any picture stretched to a size (the card back over a seat panel).
    static QPixmap Stretched(const QPixmap* picture, QSize size);
    // The face of a selected card: multiplied by the grey of a selection, so its white turns
    // #CCCCCC, and with the face's own rounded shape. The faces' paper is cream rather than
    // pure white, so dropping only the white pixels would leave a selected card looking
    // unselected.
    static QPixmap Greyed(int value);
    static constexpr QRgb SelectionGrey = 0xFFCCCCCC;
    // The face as a crowded book shows it, where only its top strip of strip pixels may be
    // seen: a joker, whose own corner runs down its side, gets its name across that strip, as
    // every other rank's corner shows there. Other cards are Scaled.
    static QPixmap InBook(int value, QSize size, int strip);
    // The face scaled by a factor of its full size, each side rounded to a whole pixel.
    static QSize ScaledSize(double factor);

    // How many pictures were rendered since the start (tests check that they are kept).
    static int Renders();
};
