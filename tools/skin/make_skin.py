#!/usr/bin/env python3
"""Generates the panel's skin pictures as SVG files, one per picture ID.

Run from anywhere:  python3 tools/skin/make_skin.py  [output-dir]
The default output directory is ui/controls/skin/ of this repository.

Conventions the panel relies on:
  * every picture is exactly its catalogue size (width, height and viewBox);
  * button pictures paint pure black (#000000) where the parent's background is
    to show through; every dark stroke or text inside a button uses a
    near-black (NEAR_BLACK), never #000000, so it is not punched out;
  * texts use TEXT_FONT; layouts follow the controls that sit on each
    background at 96 dpi, so painted labels line up with the real widgets.
"""

import math
import os
import random
import sys

TEXT_FONT = "DejaVu Sans, Noto Sans CJK SC, sans-serif"

TRANSPARENT = "#000000"  # the button kit's transparent colour
NEAR_BLACK = "#101010"

FIELD = "#393c41"  # RGB(57, 60, 65): the main window field
TITLE_BAR = "#2e3136"  # RGB(46, 49, 54): same as the title bar buttons
BAND_GREEN = "#69c364"  # RGB(105, 195, 100): under the black status texts
ACCENT_GREEN = "#6bbb69"  # RGB(107, 187, 105): title bar marks
HINT_GREEN = "#7fd672"
LABEL_GREY = "#a8acb2"
CAPTION_LIGHT = "#d6d9dd"
SELECT_BLUE = "#45a6ff"
FRAME_GREY = "#8a9099"


# --------------------------------------------------------------------------- primitives


def fmt(v):
    if isinstance(v, float):
        s = f"{v:.2f}".rstrip("0").rstrip(".")
        return s if s not in ("", "-0") else "0"
    return str(v)


def attrs(**kw):
    out = []
    for key, value in kw.items():
        if value is None:
            continue
        out.append(f'{key.rstrip("_").replace("_", "-")}="{fmt(value)}"')
    return " ".join(out)


def rect(x, y, w, h, fill="none", stroke=None, sw=None, rx=None, **kw):
    return f"<rect {attrs(x=x, y=y, width=w, height=h, rx=rx, ry=rx, fill=fill, stroke=stroke, stroke_width=sw, **kw)}/>"


def circle(cx, cy, r, fill="none", stroke=None, sw=None, **kw):
    return f"<circle {attrs(cx=cx, cy=cy, r=r, fill=fill, stroke=stroke, stroke_width=sw, **kw)}/>"


def line(x1, y1, x2, y2, stroke, sw=1, **kw):
    return f"<line {attrs(x1=x1, y1=y1, x2=x2, y2=y2, stroke=stroke, stroke_width=sw, **kw)}/>"


def path(d, fill="none", stroke=None, sw=None, **kw):
    return f'<path d="{d}" {attrs(fill=fill, stroke=stroke, stroke_width=sw, **kw)}/>'


def polygon(points, fill="none", stroke=None, sw=None, **kw):
    pts = " ".join(f"{fmt(float(x))},{fmt(float(y))}" for x, y in points)
    return f'<polygon points="{pts}" {attrs(fill=fill, stroke=stroke, stroke_width=sw, **kw)}/>'


def text(x, y, s, size, fill, anchor="middle", weight="bold", **kw):
    s = s.replace("&", "&amp;").replace("<", "&lt;")
    return (
        f'<text {attrs(x=x, y=y, font_family=TEXT_FONT, font_size=size, font_weight=weight, fill=fill, text_anchor=anchor, **kw)}>'
        f"{s}</text>"
    )


def vgrad(gid, top, bottom, mid=None):
    stops = [f'<stop offset="0" stop-color="{top}"/>']
    if mid:
        stops.append(f'<stop offset="0.5" stop-color="{mid}"/>')
    stops.append(f'<stop offset="1" stop-color="{bottom}"/>')
    return f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">{"".join(stops)}</linearGradient>'


def group(items, **kw):
    return f"<g {attrs(**kw)}>" + "".join(items) + "</g>"


def document(w, h, items, defs=()):
    head = (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '
        f'width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
    )
    body = ""
    if defs:
        body += "<defs>" + "".join(defs) + "</defs>\n"
    body += "\n".join(items) + "\n"
    return head + body + "</svg>\n"


def gear_path(cx, cy, outer, inner, teeth, hole):
    """Closed gear outline plus a round hole; fill with fill-rule evenodd."""
    pts = []
    step = 2 * math.pi / teeth
    for i in range(teeth):
        a = i * step - math.pi / 2
        for frac, r in ((-0.30, inner), (-0.18, outer), (0.18, outer), (0.30, inner)):
            pts.append((cx + r * math.cos(a + frac * step), cy + r * math.sin(a + frac * step)))
    d = "M" + " L".join(f"{fmt(x)},{fmt(y)}" for x, y in pts) + " Z"
    d += (
        f" M{fmt(cx + hole)},{fmt(cy)} A{fmt(hole)},{fmt(hole)} 0 1,0 {fmt(cx - hole)},{fmt(cy)}"
        f" A{fmt(hole)},{fmt(hole)} 0 1,0 {fmt(cx + hole)},{fmt(cy)} Z"
    )
    return d


def gear(cx, cy, outer, fill, teeth=10, stroke=None, sw=None):
    return path(
        gear_path(cx, cy, outer, outer * 0.78, teeth, outer * 0.36),
        fill=fill,
        stroke=stroke,
        sw=sw,
        fill_rule="evenodd",
    )


# --------------------------------------------------------------------------- button bodies

GREEN_BODY = ("#86d979", "#4aa544", "#5fbe57")
GREEN_EDGE = "#2c6a29"
GREY_BODY = ("#767b83", "#4b4f56", "#5d6168")
GREY_EDGE = "#8f959d"


def button_body(w, h, gid, colours, edge, radius=6, inset=0.5):
    """A rounded button over the transparent colour, with a soft top highlight."""
    top, bottom, mid = colours
    defs = [vgrad(gid, top, bottom, mid)]
    items = [
        rect(0, 0, w, h, fill=TRANSPARENT),
        rect(inset, inset, w - 2 * inset, h - 2 * inset, fill=f"url(#{gid})", stroke=edge, sw=1, rx=radius),
        rect(inset + 2, inset + 1.5, w - 2 * inset - 4, (h - 2 * inset) * 0.42, fill="#ffffff", rx=radius - 2, opacity=0.12),
    ]
    return defs, items


def magnifier(cx, cy, r, colour, sw=2.4):
    dx = r * 0.72
    return [
        circle(cx, cy, r, stroke=colour, sw=sw),
        line(cx + dx, cy + dx, cx + dx + r * 0.95, cy + dx + r * 0.95, colour, sw + 0.8, stroke_linecap="round"),
    ]


def padlock(cx, cy, colour, body, closed):
    shackle = (
        f"M{fmt(cx - 6.0)},{fmt(cy - 2.0)} L{fmt(cx - 6.0)},{fmt(cy - 8.0)} "
        f"A6,6 0 0,1 {fmt(cx + 6.0)},{fmt(cy - 8.0)} L{fmt(cx + 6.0)},{fmt(cy - (2.0 if closed else 5.0))}"
    )
    if not closed:
        shackle = (
            f"M{fmt(cx - 6.0)},{fmt(cy - 2.0)} L{fmt(cx - 6.0)},{fmt(cy - 10.0)} "
            f"A6,6 0 0,1 {fmt(cx + 6.0)},{fmt(cy - 10.0)} L{fmt(cx + 6.0)},{fmt(cy - 7.0)}"
        )
    return [
        path(shackle, stroke=colour, sw=2.2, stroke_linecap="round"),
        rect(cx - 9, cy - 3, 18, 14, fill=body, stroke=colour, sw=1.6, rx=2.5),
        circle(cx, cy + 3, 1.8, fill=colour),
        line(cx, cy + 4, cx, cy + 7.5, colour, 1.6, stroke_linecap="round"),
    ]


def plug(cx, cy, colour, apart):
    """A mains-style plug meeting (or pulled away from) its socket."""
    gap = 5 if apart else 0
    items = [
        # socket on the right
        rect(cx + 2 + gap, cy - 9, 9, 18, fill="none", stroke=colour, sw=2, rx=2),
        line(cx + 11 + gap, cy, cx + 17 + gap, cy, colour, 2.2, stroke_linecap="round"),
        # plug on the left with two pins
        rect(cx - 11, cy - 8, 9, 16, fill=colour, rx=2),
        line(cx - 2, cy - 4, cx + 2 + gap, cy - 4, colour, 2),
        line(cx - 2, cy + 4, cx + 2 + gap, cy + 4, colour, 2),
        line(cx - 17, cy, cx - 11, cy, colour, 2.2, stroke_linecap="round"),
    ]
    if apart:
        items += [
            line(cx - 1, cy - 13, cx + 1, cy - 10, colour, 1.6, stroke_linecap="round"),
            line(cx + 4, cy - 14, cx + 4, cy - 11, colour, 1.6, stroke_linecap="round"),
            line(cx - 1, cy + 13, cx + 1, cy + 10, colour, 1.6, stroke_linecap="round"),
        ]
    return items


def network_icon(cx, cy, colour):
    """Three linked nodes: the IP address button's mark."""
    nodes = [(cx, cy - 9), (cx - 10, cy + 8), (cx + 10, cy + 8)]
    items = [
        line(nodes[0][0], nodes[0][1], nodes[1][0], nodes[1][1], colour, 2),
        line(nodes[0][0], nodes[0][1], nodes[2][0], nodes[2][1], colour, 2),
        line(nodes[1][0], nodes[1][1], nodes[2][0], nodes[2][1], colour, 2),
    ]
    items += [rect(x - 4.5, y - 4.5, 9, 9, fill=colour, rx=1.5) for x, y in nodes]
    return items


def fan_icon(cx, cy, colour, count):
    """One screen feeding several (ONE TO ALL) or screens in pairs (ONE TO ONE)."""
    items = []
    if count == "all":
        items.append(rect(cx - 14, cy - 5, 8, 10, fill=colour, rx=1))
        for dy in (-8, 0, 8):
            items.append(line(cx - 5, cy, cx + 5, cy + dy, colour, 1.4))
            items.append(rect(cx + 6, cy + dy - 3, 8, 6, fill=colour, rx=1))
    else:
        for dy in (-8, 0, 8):
            items.append(rect(cx - 14, cy + dy - 3, 8, 6, fill=colour, rx=1))
            items.append(line(cx - 5, cy + dy, cx + 5, cy + dy, colour, 1.4))
            items.append(rect(cx + 6, cy + dy - 3, 8, 6, fill=colour, rx=1))
    return items


# Advance widths of DejaVu Sans Bold in em, enough to centre icon + caption.
BOLD_EM = {" ": 0.348, "A": 0.774, "B": 0.762, "C": 0.734, "D": 0.830, "E": 0.683, "G": 0.821,
           "I": 0.372, "K": 0.775, "L": 0.637, "M": 0.995, "N": 0.837, "O": 0.850, "P": 0.733,
           "R": 0.770, "S": 0.720, "T": 0.682, "U": 0.812, "Y": 0.724}


def bold_width(caption, size):
    return sum(BOLD_EM.get(ch, 0.70) for ch in caption) * size


def word_button(w, h, gid, green, caption, size, icon=None, icon_width=0):
    colours, edge = (GREEN_BODY, GREEN_EDGE) if green else (GREY_BODY, GREY_EDGE)
    ink = NEAR_BLACK if green else "#eef0f2"
    defs, items = button_body(w, h, gid, colours, edge)
    body = "#4aa544" if green else "#55595f"
    centre = w / 2
    if icon:
        words = bold_width(caption, size)
        icon_cx = w / 2 - (icon_width + 8 + words) / 2 + icon_width / 2
        items += icon(icon_cx, h / 2, ink, body)
        centre = icon_cx + icon_width / 2 + 8 + words / 2
    items.append(text(centre, h / 2 + size * 0.36, caption, size, ink))
    return document(w, h, items, defs)


# --------------------------------------------------------------------------- pictures


def digit_key(digit, green):
    w, h = 65, 60
    gid = "keyg" if green else "keyc"
    if green:
        colours, edge, ink, shade = ("#8ee080", "#3f993a", "#5cbd54"), "#a6eb99", "#ffffff", "#1c4a1a"
    else:
        colours, edge, ink, shade = ("#6f747b", "#42464c", "#575b62"), "#8c9299", "#e9ebee", "#1d1f22"
    defs = [vgrad(gid, colours[0], colours[2], colours[1])]
    # The key is drawn 3 px inside left and right: the matrix buttons are 60 px
    # wide, so the picture loses 2 px on the left and 3 px on the right.
    items = [
        rect(0, 0, w, h, fill=TRANSPARENT),
        rect(3.5, 1.5, 58, 57, fill="#202226", rx=8),
        rect(4.5, 2.5, 56, 54, fill=f"url(#{gid})", stroke=edge, sw=1, rx=7),
        rect(7, 4.5, 51, 20, fill="#ffffff", rx=5, opacity=0.10),
        text(33.5, 44, str(digit), 32, shade, opacity=0.55),
        text(32.5, 43, str(digit), 32, ink),
    ]
    return document(w, h, items, defs)


LAYOUTS = {
    # Window rectangles in a 720 x 480 screen, as the preview draws them.
    1: [(0, 0, 720, 480)],
    4: [(360 * (n % 2), 240 * (n // 2), 360, 240) for n in range(4)],
    6: [(0, 0, 480, 320), (480, 0, 240, 160), (480, 160, 240, 160), (0, 320, 240, 160),
        (240, 320, 240, 160), (480, 320, 240, 160)],
    8: [(180 * (n % 4), 120 + 120 * (n // 4), 180, 120) for n in range(8)],
    9: [(240 * (n % 3), 160 * (n // 3), 240, 160) for n in range(9)],
    10: [(0, 0, 360, 240), (360, 0, 360, 240)]
    + [(180 * (n % 4), 240 + 120 * (n // 4), 180, 120) for n in range(8)],
    16: [(180 * (n % 4), 120 * (n // 4), 180, 120) for n in range(16)],
}


def layout_button(windows, selected):
    w, h = 76, 57
    frame = SELECT_BLUE if selected else FRAME_GREY
    pane = "#1f3348" if selected else "#25282c"
    items = [rect(0, 0, w, h, fill=TRANSPARENT)]
    sx, sy, sw_, sh_ = 4, 4, 68, 49  # the screen inside the frame
    items.append(rect(2, 2, 72, 53, fill="#17191c", stroke=frame, sw=2, rx=4))
    for (x, y, ww, hh) in LAYOUTS[windows]:
        x0 = sx + x * sw_ / 720 + 1
        y0 = sy + y * sh_ / 480 + 1
        items.append(rect(x0, y0, ww * sw_ / 720 - 2, hh * sh_ / 480 - 2, fill=pane, stroke=frame, sw=0.8, rx=0.8))
    return document(w, h, items)


def tab_button(w, selected, word, icon):
    h = 75
    ink = SELECT_BLUE if selected else "#f2f3f5"
    gid = "tabsel" if selected else "tab"
    top, bottom = ("#2d4966", "#1f3146") if selected else ("#484c53", "#35383d")
    edge = "#4a9fe8" if selected else "#5d626a"
    defs = [vgrad(gid, top, bottom)]
    # A caption of one space puts the picture 3 px from the left; the right 3 px
    # may be cut off by the tab button, so the tile keeps clear of them.
    tile_w = w - 5
    items = [
        rect(0, 0, w, h, fill=TRANSPARENT),
        rect(1.5, 1.5, tile_w - 1, h - 3, fill=f"url(#{gid})", stroke=edge, sw=1, rx=6),
    ]
    cx = 1 + tile_w / 2
    items += icon(cx, 28, ink)
    items.append(text(cx, 62, word, 11.5 if len(word) > 5 else 13, ink))
    if selected:
        items.append(rect(8, h - 6, tile_w - 14, 2.5, fill=SELECT_BLUE, rx=1))
    return document(w, h, items, defs)


def color_icon(cx, cy, ink):
    return [
        circle(cx - 7, cy - 4, 9, fill="#e8483f", fill_opacity=0.85),
        circle(cx + 7, cy - 4, 9, fill="#4fc35a", fill_opacity=0.85),
        circle(cx, cy + 7, 9, fill="#3d8cf0", fill_opacity=0.85),
        circle(cx, cy + 1, 17, stroke=ink, sw=1.4),
    ]


def umd_icon(cx, cy, ink):
    return [
        rect(cx - 15, cy - 15, 30, 30, stroke=ink, sw=1.6, rx=3),
        path(f"M{fmt(cx - 9.0)},{fmt(cy - 9.0)} L{fmt(cx + 9.0)},{fmt(cy - 9.0)}", stroke=ink, sw=3.4),
        path(f"M{fmt(cx)},{fmt(cy - 9.0)} L{fmt(cx)},{fmt(cy + 10.0)}", stroke=ink, sw=3.4),
    ]


def setting_icon(cx, cy, ink):
    return [
        gear(cx - 5, cy - 3, 13, ink, teeth=9),
        gear(cx + 11, cy + 9, 8, ink, teeth=7),
    ]


def control_icon(cx, cy, ink):
    items = []
    for i, knob in enumerate((-6, 5, -2)):
        x = cx - 12 + 12 * i
        items.append(line(x, cy - 15, x, cy + 15, ink, 2, stroke_linecap="round"))
        items.append(rect(x - 4.5, cy + knob - 3.5, 9, 7, fill=ink, rx=1.5))
    return items


def restore_glyph():
    w, h = 31, 35
    items = [
        rect(0, 0, w, h, fill=TRANSPARENT),
        rect(11.5, 9.5, 11, 10, fill=TITLE_BAR, stroke=ACCENT_GREEN, sw=1.6),
        rect(7.5, 14.5, 11, 10, fill=TITLE_BAR, stroke=ACCENT_GREEN, sw=1.6),
    ]
    return document(w, h, items)


def green_icon_button(w, h, gid, caption, size, icon, icon_width):
    return word_button(w, h, gid, True, caption, size, icon, icon_width)


def main_background():
    w, h = 1280, 720
    defs = [
        vgrad("band", "#74cc6c", "#5bb556"),
        vgrad("page", "#34373c", "#303338"),
        vgrad("logo", "#8be07d", "#4aa544"),
    ]
    items = [rect(0, 0, w, h, fill=FIELD)]
    # title bar, y 0..38
    items += [
        rect(0, 0, w, 39, fill=TITLE_BAR),
        line(0, 38.5, w, 38.5, "#25272b", 1),
    ]
    mark = [(14 + 5 * c, 13 + 5 * r) for r in range(3) for c in range(3)]
    items += [rect(x, y, 4, 4, fill=ACCENT_GREEN if (x + y) % 10 == 7 else "#8fd485", rx=0.8) for x, y in mark]
    items.append(text(40, 25, "CONTROL PANEL", 15, CAPTION_LIGHT, anchor="start"))
    # minimise and close marks where the title bar buttons sit (1200 and 1240, 40 wide)
    items += [
        line(1213, 18.5, 1227, 18.5, ACCENT_GREEN, 2),
        line(1254, 11, 1266, 23, ACCENT_GREEN, 2, stroke_linecap="round"),
        line(1266, 11, 1254, 23, ACCENT_GREEN, 2, stroke_linecap="round"),
    ]
    # green band, y 39..61: the status and version texts sit on it
    items.append(rect(0, 39, w, 23, fill="url(#band)"))
    # hint line under the band
    items += [
        circle(38, 79, 7, stroke=HINT_GREEN, sw=1.5),
        rect(37.1, 77.5, 1.8, 5.5, fill=HINT_GREEN),
        circle(38, 75, 1.1, fill=HINT_GREEN),
        text(52, 84, "Please click SCANNING to select the device", 14, HINT_GREEN, anchor="start", weight="normal"),
    ]
    # logo at the upper right, clear of the band and the page area
    lx, ly = 1040, 92
    items += [
        rect(lx, ly, 40, 40, fill="url(#logo)", rx=7),
        rect(lx + 8, ly + 9, 5, 22, fill=NEAR_BLACK, rx=1),
        polygon([(lx + 14, ly + 20), (lx + 27, ly + 9), (lx + 33, ly + 9), (lx + 20, ly + 20),
                 (lx + 33, ly + 31), (lx + 27, ly + 31)], fill=NEAR_BLACK),
        text(lx + 52, ly + 27, "KORVELIN", 28, "#f1f3f5", anchor="start"),
        text(lx + 54, ly + 42, "MATRIX  CONTROL", 10, "#8fd485", anchor="start"),
    ]
    # the page area (20, 160) 1240 x 540: a device page covers all of this
    items += [
        rect(20.5, 160.5, 1239, 539, fill="url(#page)", stroke="#4a4e55", sw=1, rx=6),
        gear(640, 398, 120, "#55595f", teeth=12),
        circle(640, 398, 30, stroke="#4b4f55", sw=6),
        text(640, 590, "NO DEVICE CONNECTED", 30, "#7b8088"),
        text(640, 622, "Connect a device, then press SCANNING", 14, "#62666d", weight="normal"),
    ]
    return document(w, h, items, defs)


def matrix_background():
    # Drawn in page coordinates (the page fills the 1240 x 540 page area at
    # 96 dpi) and stretched to the bitmap's 1280 x 566.
    w, h = 1280, 566
    items = [rect(0, 0, w, h, fill=FIELD)]
    inner = []
    rows = (("INPUT", 105), ("OUTPUT", 255), ("OUTPUT STATUS", 405))
    for title, key_y in rows:
        top = key_y - 48
        inner += [
            rect(40.5, top + 0.5, 616, 128, fill="#33363b", stroke="#555a61", sw=1, rx=8),
            rect(56, key_y - 30, 4, 16, fill=ACCENT_GREEN, rx=1),
            text(68, key_y - 16, title, 16, CAPTION_LIGHT, anchor="start"),
        ]
        for k in range(8):
            x = 80 + 68 * k
            inner.append(rect(x + 1.5, key_y + 67, 57, 2, fill="#2a2c30", rx=1))
    inner += [
        line(700.5, 60, 700.5, 485, "#4a4e55", 1),
        rect(756, 75, 4, 16, fill=ACCENT_GREEN, rx=1),
        text(768, 89, "FUNCTION", 16, CAPTION_LIGHT, anchor="start"),
    ]
    items.append(group(inner, transform=f"scale({1280 / 1240:.5f},{566 / 540:.5f})"))
    return document(w, h, items)


def function_background():
    w, h = 490, 420
    items = [
        rect(0, 0, w, h, fill="#34373c"),
        rect(0.5, 0.5, w - 1, h - 1, stroke="#555a61", sw=1, rx=8),
        text(30, 52, "ROUTING", 15, CAPTION_LIGHT, anchor="start"),
        line(30, 64.5, 460, 64.5, "#4c5057", 1),
        rect(30, 63.5, 60, 2.5, fill=ACCENT_GREEN),
    ]
    # ONE TO ALL (200, 120, 190 x 39): one screen feeding three
    src = (46, 126, 40, 28)
    items.append(rect(*src, fill="#23262a", stroke=ACCENT_GREEN, sw=1.5, rx=2))
    for i, y in enumerate((106, 126, 146)):
        items.append(line(87, 140, 124, y + 8, "#8a9099", 1.3))
        items.append(rect(126, y + 1, 26, 16, fill="#23262a", stroke="#8a9099", sw=1.2, rx=1.5))
    # ONE TO ONE (200, 195, 190 x 37): three pairs of screens
    for y in (188, 207, 226):
        items += [
            rect(56, y, 26, 15, fill="#23262a", stroke=ACCENT_GREEN, sw=1.2, rx=1.5),
            line(84, y + 7.5, 122, y + 7.5, "#8a9099", 1.3),
            polygon([(124, y + 7.5), (118, y + 4), (118, y + 11)], fill="#8a9099"),
            rect(126, y, 26, 15, fill="#23262a", stroke="#8a9099", sw=1.2, rx=1.5),
        ]
    # APPLY (100, 280) and LOCK (280, 280), 110 x 45, under a separator
    items += [
        line(30, 260.5, 460, 260.5, "#4c5057", 1, stroke_dasharray="4,3"),
        text(245, 372, "Pick an input, toggle its outputs, then APPLY", 11, "#7b8088", weight="normal"),
    ]
    return document(w, h, items)


def configure_background():
    # Controls at 96 dpi: mode list (180, 35) h 30; Dev IP (180, 90) h 20;
    # SET IP button (175, 120) 200 x 50; port list (180, 195) h 30;
    # baud list (180, 235) h 30; CONNECT button (175, 260) 200 x 50.
    w, h = 490, 413
    items = [rect(0, 0, w, h, fill=FIELD)]
    for label, centre in (("Connection Mode", 50), ("Current IP", 100), ("Serial Port", 210), ("Baud Rate", 250)):
        items.append(text(28, centre + 5, label, 14, LABEL_GREY, anchor="start", weight="normal"))
    for y in (76.5, 183.5):
        items.append(line(24, y, 466, y, "#6a6f77", 1, stroke_dasharray="5,4"))
    items += [
        rect(24, 338, 3, 12, fill=ACCENT_GREEN),
        text(34, 348, "LAN: device IP   |   Serial: port and baud rate", 11, "#747982", anchor="start", weight="normal"),
    ]
    return document(w, h, items)


def plain_background(w, h):
    return document(w, h, [rect(0, 0, w, h, fill=FIELD)])


def texture_background(w, h):
    rng = random.Random(194)
    items = [rect(0, 0, w, h, fill="#3a3d42")]
    # Brushed look: 1-px rows a shade lighter or darker, and a few faint streaks.
    for y in range(h):
        d = rng.choice((-2, -1, -1, 0, 0, 0, 1, 1, 2))
        if d == 0:
            continue
        v = (0x3a + d, 0x3d + d, 0x42 + d)
        items.append(rect(0, y, w, 1, fill="#%02x%02x%02x" % v))
    for _ in range(28):
        y = rng.randrange(h)
        x = rng.randrange(-100, w)
        length = rng.randrange(60, 220)
        items.append(rect(x, y, length, 1, fill="#42454a" if rng.random() < 0.5 else "#35383c"))
    return document(w, h, items)


# --------------------------------------------------------------------------- catalogue


def catalogue():
    out = {}
    layouts = [(171, 1), (173, 4), (175, 6), (177, 8), (179, 9), (181, 10), (183, 16)]
    for normal, windows in layouts:
        out[normal] = layout_button(windows, False)
        out[normal + 1] = layout_button(windows, True)
    out[187] = plain_background(1280, 585)
    out[189] = tab_button(70, False, "COLOR", color_icon)
    out[190] = tab_button(70, True, "COLOR", color_icon)
    out[194] = texture_background(490, 420)
    out[196] = green_icon_button(135, 35, "scan", "SCANNING", 12.5,
                                 lambda cx, cy, ink, body: magnifier(cx - 1, cy - 2, 6.5, ink), 18)
    out[197] = restore_glyph()
    out[204] = tab_button(80, False, "UMD", umd_icon)
    out[205] = tab_button(80, True, "UMD", umd_icon)
    for k in range(1, 9):
        out[211 + 2 * k] = digit_key(k, False)
        out[212 + 2 * k] = digit_key(k, True)
    out[229] = matrix_background()
    out[230] = function_background()
    out[231] = word_button(110, 45, "lock", False, "LOCK", 15,
                           lambda cx, cy, ink, body: padlock(cx, cy + 1, ink, body, False), 18)
    out[232] = word_button(110, 45, "lock", True, "LOCK", 15,
                           lambda cx, cy, ink, body: padlock(cx, cy + 1, ink, body, True), 18)
    out[236] = main_background()
    out[237] = green_icon_button(200, 50, "conn", "CONNECT", 16,
                                 lambda cx, cy, ink, body: plug(cx, cy, ink, False), 34)
    out[238] = green_icon_button(200, 50, "conn", "DISCONNECT", 16,
                                 lambda cx, cy, ink, body: plug(cx, cy, ink, True), 40)
    out[239] = word_button(190, 39, "all", False, "ONE TO ALL", 15,
                           lambda cx, cy, ink, body: fan_icon(cx, cy, ink, "all"), 28)
    out[240] = word_button(190, 39, "all", True, "ONE TO ALL", 15,
                           lambda cx, cy, ink, body: fan_icon(cx, cy, ink, "all"), 28)
    out[241] = word_button(190, 37, "one", False, "ONE TO ONE", 15,
                           lambda cx, cy, ink, body: fan_icon(cx, cy, ink, "one"), 28)
    out[242] = word_button(190, 37, "one", True, "ONE TO ONE", 15,
                           lambda cx, cy, ink, body: fan_icon(cx, cy, ink, "one"), 28)
    out[243] = word_button(110, 45, "apply", False, "APPLY", 15)
    out[244] = word_button(110, 45, "apply", True, "APPLY", 15)
    out[245] = configure_background()
    out[247] = tab_button(90, False, "SETTING", setting_icon)
    out[248] = tab_button(90, True, "SETTING", setting_icon)
    out[249] = tab_button(80, False, "CONTROL", control_icon)
    out[250] = tab_button(80, True, "CONTROL", control_icon)
    out[252] = green_icon_button(140, 35, "set", "SETTING", 12.5,
                                 lambda cx, cy, ink, body: [gear(cx, cy, 8.5, ink, teeth=8)], 18)
    out[253] = green_icon_button(200, 50, "setip", "SET IP", 17,
                                 lambda cx, cy, ink, body: network_icon(cx, cy, ink), 26)
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "ui", "controls", "skin")
    os.makedirs(target, exist_ok=True)
    for pid, svg in sorted(catalogue().items()):
        with open(os.path.join(target, f"{pid}.svg"), "w", encoding="utf-8") as f:
            f.write(svg)
    print(f"wrote {len(catalogue())} pictures to {os.path.normpath(target)}")


if __name__ == "__main__":
    main()
