#!/usr/bin/env bash
# Printing in the real program under a private Xvfb (1024 x 768 window, UI scale 1), driven by
# xdotool: Ctrl+P and File > "Print..." write the Classic sheet of a design with a Latin-1 footer
# into the documents root and open it through the logging xdg-open; another layout prints the
# Modern sheet; File > "Print Sizer Chart..." the chart; ten names that cannot be written show the
# error and open nothing. The files are read back with poppler (pdftotext -layout and -bbox,
# pdffonts, pdftoppm -r 72). The program reports its buttons through LAPIZOR_TEST_RECTS.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}
# The helpers of the window scripts: the two runs, fail/pass/check, new_home, start_app, clicks,
# keys, shots.
# shellcheck source=scripts/window-test-lib.sh
source "$here/scripts/window-test-lib.sh"
window_test_main lapizor "$@"

# text_at PDF SIZE X Y TEXT: true when the words of TEXT (blanks apart) stand on page 1 in that
# order from x X on the baseline Y (page points from the bottom left; 0.3 either way), for
# Helvetica of SIZE points: poppler's box ends 0.207 em below the baseline.
text_at() {
  pdftotext -bbox "$1" - | python3 -c '
import re, sys
size, x, y, text = float(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
page = sys.stdin.read().split("</page>")[0]
height = float(re.search(r"<page width=\"[0-9.]+\" height=\"([0-9.]+)\"", page).group(1))
words = [(float(a), float(d), w) for a, d, w in
         re.findall(r"<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">([^<]*)</word>", page)]
wanted = text.split()
for i in range(len(words) - len(wanted) + 1):
    left, bottom, _ = words[i]
    if [w for _, _, w in words[i:i + len(wanted)]] == wanted and abs(left - x) <= 0.3 \
            and abs(height - bottom + 0.207 * size - y) <= 0.3:
        sys.exit(0)
sys.exit(1)
' "$2" "$3" "$4" "$5"
}

# face_up_width PDF K: the width in pixels of the dark pixels of the chart's face-up view K at
# 72 dots an inch (view k at (95.2 + 133.875 j - 74.375 q, 633.6 - 178.2 i + 79.2 q), i = k / 4,
# j = k % 4, q = 0.5 * 0.9^k; pixel (x, 792 - y)).
face_up_width() {
  pdftoppm -r 72 -gray -f 1 -l 1 "$1" "$work/chart"
  python3 -c '
import sys
k = int(sys.argv[2])
data = open(sys.argv[1], "rb").read()
fields = data.split(maxsplit=4)
width, height = int(fields[1]), int(fields[2])
pixels = fields[4]
i, j, q = k // 4, k % 4, 0.5 * 0.9 ** k
cx, cy = 95.2 + 133.875 * j - 74.375 * q, 792 - (633.6 - 178.2 * i + 79.2 * q)
reach = 30 * 0.9 ** k + 4
columns = [x for x in range(int(cx - reach), int(cx + reach) + 1)
           if any(pixels[y * width + x] < 160 for y in range(int(cy - reach), int(cy + reach) + 1))]
print(columns[-1] - columns[0] if columns else 0)
' "$work/chart-1.pgm" "$2"
}
# opened PDF: true once the logging xdg-open has been asked to open PDF (30 s at most). The
# program asks only once the file is written whole, so the file is read after this.
opened() { wait_until 30 grep -qxF "$1" "$work/xdg-open.log"; }
# near GOT EXPECTED TOLERANCE
near() { python3 -c 'import sys; sys.exit(abs(float(sys.argv[1]) - float(sys.argv[2])) > float(sys.argv[3]))' "$@"; }

# The design of the scripts with a second footer in Latin-1 bytes.
design="$work/rose.asc"
cp "$fixture" "$design"
printf 'F 45\260 ros\351\n' >>"$design"

# 1. Ctrl+P, then File > "Print...": the Classic sheet, opened.
home=$(new_home "S PRINT_LAYOUT classic")
root="$home/Documents/"
start_app "$home" "$design"
click_px 400 400 # the window takes the keys
keys ctrl+p
pdf="${root}gem_print0.pdf"
check "Ctrl+P writes gem_print0.pdf" wait_file "$pdf"
check "gem_print0.pdf is opened" opened "$pdf"
check "Helvetica and Helvetica-Bold only" [ "$(pdffonts "$pdf" | awk 'NR > 2 { print $1 }' | sort | tr '\n' ' ')" = "Helvetica Helvetica-Bold " ]
check "the title at (238, 574.2)" text_at "$pdf" 12 238 574.2 "PC 11.134 SMALLEST SQUARE "
y=560.2
for line in "Robert H. Long, 7/27/17" "Assigned to the Public Domain" "Angles for R.I. = 1.540" \
  "12 + 4 girdles = 16 facets" "4-fold mirror-image symmetry" "96 index" "L/W = 1.000" \
  "P/W = 0.391 C/W = 0.125" "Vol./W3 = 0.232"; do
  check "'$line' at (238, $y)" text_at "$pdf" 10 238 "$y" "$line"
  y=$(python3 -c "print(round($y - 11, 1))")
done
while read -r x y text; do
  check "'$text' at ($x, $y)" text_at "$pdf" 10 "$x" "$y" "$text"
done <<'EOF'
25 417.6 g1
46.12 417.6 90.00
25 404.6 1
46.12 404.6 38.00
46.12 367.6 20.00
46.12 354.6 10.00
86.70 354.6 12-36-60-84
20 331.6 For Low RI Material
20 320.6 45° rosé
EOF
check "'Crown' at (20, 385.6)" text_at "$pdf" 12 20 385.6 Crown
check "the footer reads '45° rosé'" grep -qF "45° rosé" <(pdftotext -layout "$pdf" -)
shot classic-printed
# Nothing holds a file here as a viewer does elsewhere, so a second print would rewrite
# gem_print0.pdf: a folder in its place stands for the held file (the tests run as root, so not
# permissions), and the sheet goes to the next name.
mv "$pdf" "$work/first.pdf"
pdf="$work/first.pdf"
mkdir "${root}gem_print0.pdf"
menu_item File 5
pdf1="${root}gem_print1.pdf"
check "File > Print... writes gem_print1.pdf" wait_file "$pdf1"
check "gem_print1.pdf is opened" opened "$pdf1"
same "gem_print1.pdf is the same sheet" "$(pdftotext -layout "$pdf1" -)" "$(pdftotext -layout "$pdf" -)"
stop_app

# 2. Another layout: the Modern sheet.
home=$(new_home "S PRINT_LAYOUT xyz")
root="$home/Documents/"
start_app "$home" "$design"
click_px 400 400
keys ctrl+p
pdf="${root}gem_print0.pdf"
check "the Modern sheet is written" wait_file "$pdf"
check "the Modern sheet is opened" opened "$pdf"
check "the Modern sheet has Times-Bold" grep -qx "Times-Bold" <(pdffonts "$pdf" | awk 'NR > 2 { print $1 }')
check "the Modern sheet has its data headers" grep -q "Facet Data" <(pdftotext -layout "$pdf" -)
pdftotext -bbox "$pdf" "$work/modern-bbox.html"
title_box=$(grep -m1 '>PC</word>' "$work/modern-bbox.html" | sed -E 's/.*xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)".*/\1 \2 \3/')
read -r title_x title_top title_bottom <<<"$title_box"
check "the Modern title starts at x 10.62 (got $title_x)" near "$title_x" 10.62 0.3
title_size=$(python3 -c "print(($title_bottom - $title_top) / 0.9)") # its box is 0.9 em high
check "the Modern title is 14.75 pt (got $title_size)" near "$title_size" 14.75 0.5
stop_app

# 3. The sizer chart.
home=$(new_home "B ENABLE_SIZER_CHART TRUE")
root="$home/Documents/"
start_app "$home" "$design"
menu_item File 6
pdf="${root}gem_print0.pdf"
check "the sizer chart is written" wait_file "$pdf"
check "the sizer chart is opened" opened "$pdf"
w0=$(face_up_width "$pdf" 0)
w15=$(face_up_width "$pdf" 15)
check "face-up 0 is 49.3 pt wide (got $w0 px)" near "$w0" 49.3 2
check "face-up 15 is 10.1 pt wide (got $w15 px)" near "$w15" 10.1 2
stop_app

# 4. Ten names that cannot be written: the error, nothing opened. The program asks xdg-open only
# after a sheet is written, before it would show anything: the error dialog on the screen is the
# sign that the print has ended, and its closing that the program has gone on past it.
home=$(new_home "S PRINT_LAYOUT classic")
root="$home/Documents/"
for n in 0 1 2 3 4 5 6 7 8 9; do mkdir -p "${root}gem_print$n.pdf"; done
start_app "$home" "$design"
click_px 400 400
: >"$work/xdg-open.log"
keys ctrl+p
check "the error dialog shows" wait_rect OK
check "it says Could not save file" grep -q "Error: Could not save file" "$home/stderr"
shot print-error
click_rect OK
check "OK closes the error" wait_until 30 eval '[ -z "$(rect_px OK)" ]'
check "nothing is opened" [ ! -s "$work/xdg-open.log" ]
stop_app

ls "$shots" | sed 's/^/screenshot: /'
window_test_end "print tests"
