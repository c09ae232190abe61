#!/usr/bin/env python3
# Writes the onboarding pages' pictures (Onboarding/<name>.svg, 416x200): simple drawings of documents,
# people, a context menu, a browser prompt and a pop-up, in the application's blue and greys.
import os

HERE = os.path.dirname(os.path.abspath(__file__))
BLUE, LIGHT, GREY, DARK = "#0a6ed1", "#e8f1fb", "#c9d2db", "#5f6b76"

def doc(x, y, w=70, h=90, lines=5):
    body = f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="6" fill="#fff" stroke="{GREY}" stroke-width="2"/>'
    for i in range(lines):
        width = w - 24 - (i % 2) * 14
        body += f'<rect x="{x + 12}" y="{y + 16 + i * 13}" width="{width}" height="5" rx="2.5" fill="{GREY}"/>'
    return body

def person(cx, cy, colour):
    return (f'<circle cx="{cx}" cy="{cy}" r="13" fill="{colour}"/>'
            f'<path d="M{cx - 22} {cy + 40}a22 20 0 0 1 44 0z" fill="{colour}"/>')

def menu(x, y, items, chosen):
    body = f'<rect x="{x}" y="{y}" width="150" height="{16 + 24 * len(items)}" rx="6" fill="#fff" stroke="{GREY}" stroke-width="2"/>'
    for i, width in enumerate(items):
        top = y + 8 + 24 * i
        if i == chosen:
            body += f'<rect x="{x + 4}" y="{top}" width="142" height="24" rx="4" fill="{BLUE}"/>'
        colour = "#fff" if i == chosen else GREY
        body += f'<rect x="{x + 14}" y="{top + 9}" width="{width}" height="6" rx="3" fill="{colour}"/>'
    return body

def window(x, y, w, h):
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="8" fill="#fff" stroke="{GREY}" stroke-width="2"/>'
            f'<path d="M{x} {y + 22}h{w}" stroke="{GREY}" stroke-width="2"/>'
            + "".join(f'<circle cx="{x + 14 + 12 * i}" cy="{y + 11}" r="4" fill="{GREY}"/>' for i in range(3)))

def arrow(x1, y1, x2, y2):
    return (f'<path d="M{x1} {y1}L{x2} {y2}" stroke="{BLUE}" stroke-width="3" stroke-linecap="round"/>'
            f'<circle cx="{x2}" cy="{y2}" r="5" fill="{BLUE}"/>')

PICTURES = {
    "start_co_editing": doc(173, 45) + person(120, 80, BLUE) + person(296, 80, DARK) + arrow(150, 110, 168, 100) + arrow(266, 110, 248, 100),
    "co_edit_via_right_click": doc(90, 40) + menu(190, 50, [90, 110, 70, 100], 1) + arrow(150, 100, 186, 86),
    "other_ways_to_co_edit": doc(60, 50) + window(170, 40, 190, 120) + doc(230, 72, 56, 74, 4) + arrow(135, 95, 165, 95),
    "learn_how_to_collaborate": person(150, 70, BLUE) + person(208, 60, DARK) + person(266, 70, BLUE)
                                + f'<rect x="120" y="140" width="176" height="14" rx="7" fill="{LIGHT}"/>',
    "process_for_co_editing": window(80, 36, 256, 140) + f'<rect x="138" y="80" width="140" height="64" rx="6" fill="{LIGHT}" stroke="{BLUE}" stroke-width="2"/>'
                              + f'<rect x="152" y="94" width="112" height="6" rx="3" fill="{GREY}"/>'
                              + f'<rect x="186" y="116" width="44" height="18" rx="4" fill="{BLUE}"/>',
    "co_edit_via_popup": doc(100, 40) + f'<rect x="200" y="60" width="130" height="80" rx="8" fill="#fff" stroke="{BLUE}" stroke-width="2"/>'
                         + f'<rect x="214" y="76" width="100" height="6" rx="3" fill="{GREY}"/><rect x="214" y="90" width="76" height="6" rx="3" fill="{GREY}"/>'
                         + f'<rect x="236" y="110" width="58" height="20" rx="4" fill="{BLUE}"/>' + arrow(172, 90, 196, 96),
}

for name, body in PICTURES.items():
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="416" height="200" viewBox="0 0 416 200">'
           f'<rect width="416" height="200" rx="12" fill="{LIGHT}" fill-opacity="0.45"/>{body}</svg>\n')
    with open(os.path.join(HERE, "Onboarding", name + ".svg"), "w") as out:
        out.write(svg)
