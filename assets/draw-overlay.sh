#!/usr/bin/env bash
# Draws assets/overlay.png, the 448 x 128 help image shown in the lower right
# corner of the window: the title, the five keys and the mouse drag. Needs
# ImageMagick and the IPA Gothic font (Debian: imagemagick fonts-ipafont-gothic);
# the build embeds the committed PNG, so only whoever changes the image runs this.
set -euo pipefail
cd "$(dirname "$0")"

font=/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf
keyFont=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
[ -f "$font" ] || { echo "draw-overlay: $font missing (apt-get install fonts-ipafont-gothic)" >&2; exit 1; }

titleColour='#ffffff'
textColour='#e8eef2'
glossColour='#a8c8d8'
capColour='#90e0ff'
haloColour='#202020'

# One help entry: a key cap with its label at (x, y), then the Japanese text and
# an English gloss below it.
entry() {
    local x=$1 y=$2 cap=$3 capWidth=$4 text=$5 gloss=$6
    local textX=$((x + capWidth + 8))
    draw+=(-fill "$capColour" -stroke none
           -draw "roundrectangle $x,$y $((x + capWidth)),$((y + 20)) 4,4"
           -font "$keyFont" -pointsize 14 -fill '#202830'
           -annotate "+$((x + 6))+$((y + 15))" "$cap"
           -font "$font" -pointsize 14 -stroke "$haloColour" -strokewidth 3 -fill "$haloColour"
           -annotate "+$textX+$((y + 11))" "$text"
           -stroke none -fill "$textColour"
           -annotate "+$textX+$((y + 11))" "$text"
           -pointsize 10 -stroke "$haloColour" -strokewidth 3 -fill "$haloColour"
           -annotate "+$textX+$((y + 23))" "$gloss"
           -stroke none -fill "$glossColour"
           -annotate "+$textX+$((y + 23))" "$gloss")
}

draw=(-font "$font" -pointsize 20
      -stroke "$haloColour" -strokewidth 4 -fill "$haloColour" -annotate +10+26 '流体の対流シミュレーション'
      -stroke none -fill "$titleColour" -annotate +10+26 '流体の対流シミュレーション')
entry  10  36 Z 20 'リセット'       'reset flow, scatter'
entry 160  36 X 20 '流入 オン/オフ'  'inflow on/off'
entry 300  36 C 20 '水平の壁'       'horizontal wall'
entry  10  68 V 20 '垂直の壁'       'vertical wall'
entry 160  68 B 20 '球'             'sphere'
entry  10 100 '左ドラッグ' 76 '視点を回す' 'left drag: orbit the view'

# PNG32: 8-bit RGBA, what the texture loader reads; no time stamps, so that the
# same script gives the same bytes.
convert -size 448x128 xc:none "${draw[@]}" -strip -define png:exclude-chunks=date,time PNG32:overlay.png.tmp
mv overlay.png.tmp overlay.png
