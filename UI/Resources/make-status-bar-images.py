#!/usr/bin/env python3
# Writes the status-bar item's images (StatusBar/status_bar_*.svg): a cloud for each state, drawn to be
# seen on a dark or a light panel (light strokes, dark outline), with the poor-connection and update marks.
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CLOUD = "M6 17h10.5a3.5 3.5 0 0 0 .6-6.95A5 5 0 0 0 7.4 8.6 4.2 4.2 0 0 0 6 17z"

def cloud(fill, stroke="#1d2a33"):
    return f'<path d="{CLOUD}" fill="{fill}" stroke="{stroke}" stroke-width="1.2" stroke-linejoin="round"/>'

STATES = {
    "idle": lambda: cloud("#f5f7fa"),
    "sync": lambda: cloud("#f5f7fa") + '<path d="M8.5 13.2a3 3 0 0 1 5.3-1.6M14 10v1.9h-1.9M14.5 13.3a3 3 0 0 1-5.3 1.6M9 16.5v-1.9h1.9" '
                    'fill="none" stroke="#2189d2" stroke-width="1.3" stroke-linecap="round"/>',
    "error": lambda: cloud("#f5f7fa") + '<circle cx="11.5" cy="13" r="3.2" fill="#d0021b"/>'
                     '<path d="M11.5 11.2v2.1M11.5 14.6v.2" stroke="#fff" stroke-width="1.2" stroke-linecap="round"/>',
    "offline": lambda: cloud("#8d8d8d") + '<path d="M5 5l13 13" stroke="#f5f7fa" stroke-width="1.6" stroke-linecap="round"/>',
    "sync_disabled": lambda: cloud("#8d8d8d") + '<path d="M10 11v4M13 11v4" stroke="#f5f7fa" stroke-width="1.5" stroke-linecap="round"/>',
}
POOR = '<circle cx="4.5" cy="18" r="2.6" fill="#f5a623" stroke="#1d2a33" stroke-width="0.8"/>'
UPDATE = '<circle cx="18.5" cy="4.5" r="2.6" fill="#39c06a" stroke="#1d2a33" stroke-width="0.8"/>'

def write(name, body):
    svg = f'<svg xmlns="http://www.w3.org/2000/svg" width="22" height="22" viewBox="0 0 22 22">{body}</svg>\n'
    with open(os.path.join(HERE, "StatusBar", name + ".svg"), "w") as out:
        out.write(svg)

names = []
for state, draw in STATES.items():
    connection_marks = ["", "_poor_connection"] if state in ("idle", "sync", "error") else [""]
    for connection in connection_marks:
        for update in ["", "_update"]:
            body = draw() + (POOR if connection else "") + (UPDATE if update else "")
            name = f"status_bar_{state}{connection}{update}_dark"
            write(name, body)
            names.append(name)
