#!/bin/bash
# Regenerates assets/pictures/*.png and assets/sounds/*.wav.
#
# Needs these Debian packages (a developer tool; the build never runs it):
#   openclipart-svg  card faces and back (public domain SVGs)
#   librsvg2-bin     rsvg-convert, renders the SVGs
#   imagemagick      convert, flattens the rendered cards
#   sox              filters and normalises the synthesised sounds
#   python3          draws the other pictures and synthesises the sounds (standard library only)
#
# Usage: tools/make-assets.sh [REPO_ROOT]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=${1:-$(dirname "$here")}
cards=/usr/share/openclipart/svg/recreation/games/cards
set_name=simple
back_svg=$cards/cardbacks/back09.svg
# The table's felt: the empty discard pile.
felt='#1d6b3a'
# Card faces are drawn at this size in the hand; everything else scales them down.
card_w=71
card_h=96

for tool in rsvg-convert convert sox python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool (see the top of $0)" >&2; exit 1; }
done
[ -d "$cards/$set_name" ] || { echo "missing $cards/$set_name: install openclipart-svg" >&2; exit 1; }

pictures=$root/assets/pictures
sounds=$root/assets/sounds
mkdir -p "$pictures" "$sounds"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One SVG card to a PNG whose rounded corners stay see-through, so overlapped cards and the
# table's light background show there instead of a coloured square. A thin grey outline is added over the edge so that cards
# overlapped in the hand stay apart: the set's own edge is too pale at this size.
render_card() {
    local svg=$1 out=$2
    sed 's#</svg>#<rect x="2" y="2" width="135" height="185" rx="16" ry="16" style="fill:none;stroke:\#6a6a6a;stroke-width:1.7"/></svg>#' \
        "$svg" >"$work/card.svg"
    rsvg-convert -w "$card_w" -h "$card_h" "$work/card.svg" -o "$work/card.png"
    convert "$work/card.png" -strip \
        -define png:exclude-chunks=date,time,tEXt,zTXt,iTXt "PNG32:$out"
}

ranks=(3:Three 4:Four 5:Five 6:Six 7:Seven 8:Eight 9:Nine 10:Ten j:Jack q:Queen k:King a:Ace 2:Two)
suits=(h:H c:C d:D s:S)
for r in "${ranks[@]}"; do
    for s in "${suits[@]}"; do
        render_card "$cards/$set_name/${set_name}_${s%%:*}_${r%%:*}.svg" "$pictures/${r#*:}${s#*:}.png"
    done
done
render_card "$cards/$set_name/${set_name}_jk_b.svg" "$pictures/JokerBlack.png"
render_card "$cards/$set_name/${set_name}_jk_r.svg" "$pictures/JokerRed.png"
render_card "$back_svg" "$pictures/Back.png"

python3 "$here/assets/pictures.py" "$pictures" "$felt"

# Sounds: synthesised dry, then filtered, faded and normalised by sox.
python3 "$here/assets/sounds.py" "$work/dry"
finish() {
    local name=$1 level=$2
    shift 2
    # The fade's end is given as a time: after reverb, sox misjudges "-0" (the end).
    local length
    length=$(soxi -D "$work/dry/$name.wav")
    # Headroom first so the filters do not clip; -R and -D keep reruns byte-identical.
    sox -R -D "$work/dry/$name.wav" -b 16 -c 1 -r 22050 "$sounds/$name.wav" gain -8 \
        "$@" fade t 0.001 "$length" 0.03 norm "$level"
}
finish Overfx    -1 lowpass 3500 reverb 25 50 40
finish Glassfx   -3 reverb 30 50 50
finish Enterfx   -3 reverb 25 50 60
finish Discardfx -4 highpass 400 lowpass 5000
finish Outfx     -3 reverb 20
finish Dealfx    -3 highpass 900
finish Turnfx    -6 reverb 20
finish Shufflefx -3 highpass 500 lowpass 7000
finish Playfx    -4 reverb 20
finish AOOGA     -2 overdrive 6 15 lowpass 4000 reverb 15
finish Cowbell   -2 highpass 400 lowpass 3500

echo "pictures: $(find "$pictures" -name "*.png" | wc -l), sounds: $(find "$sounds" -name "*.wav" | wc -l)," \
    "total $(du -ch "$pictures" "$sounds" | tail -1 | cut -f1)"
