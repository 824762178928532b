#!/usr/bin/env bash
# Draws the application icon, a one-peak mass spectrum on a card, at the
# sizes the desktop's icon theme and Windows' views use. Run it again after changing the drawing.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 256x256 xc:none \
  -fill '#1f4e79' -draw 'roundrectangle 8,8 247,247 36,36' \
  -fill '#f4f7fb' -draw 'roundrectangle 28,28 227,190 10,10' \
  -stroke '#1f4e79' -strokewidth 6 -draw 'line 44,170 212,170' \
  -stroke '#7a8ca3' -strokewidth 10 \
  -draw 'line 70,170 70,132' -draw 'line 132,170 132,110' \
  -draw 'line 160,170 160,144' -draw 'line 190,170 190,122' \
  -stroke '#d9531e' -strokewidth 14 -draw 'line 100,170 100,48' \
  -stroke none -fill '#ffffff' -draw 'rectangle 40,206 216,226' \
  -depth 8 PNG32:tsca-256.png
# 8 bits a channel (32-bit RGBA), as the Windows icon format asks of its
# PNG images; 20, 24 and 40 are the sizes Windows' views ask for at 125 %
# and 150 %.
for size in 16 20 24 32 40 48 64 128; do
  convert tsca-256.png -resize "${size}x${size}" -depth 8 "PNG32:tsca-$size.png"
done
