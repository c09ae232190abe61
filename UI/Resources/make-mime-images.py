#!/usr/bin/env python3
# Writes the file kinds' icons (Mime/mime_*.svg): a sheet with a folded corner in the kind's colour, or
# a folder for the folder kinds, with a mark for the synced states.
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SHEETS = {
    "mime_pdf": "#e44a40", "mime_word": "#2b579a", "mime_excel": "#217346", "mime_powerpoint": "#d24726",
    "mime_dwg": "#6d7782", "mime_psd": "#31a8ff", "mime_text": "#8d8d8d", "mime_img": "#39c06a",
    "mime_mp3": "#f5a623", "mime_video": "#9b59b6", "mime_htm": "#e67e22", "mime_zip": "#5f5f5f",
    "mime_google_doc": "#4285f4", "mime_google_draw": "#db4437", "mime_google_spreadsheet": "#0f9d58",
    "mime_google_slides": "#f4b400", "mime_document": "#4a90e2", "mime_presentation": "#e44a40",
    "mime_csv": "#217346", "mime_unknown": "#cecece",
}
FOLDERS = {"mime_folder": "", "mime_folder_synced": "#39c06a", "mime_folder_partially_synced": "#f5a623",
           "mime_folder_sync_in_progress": "#2189d2"}

def write(name, body):
    with open(os.path.join(HERE, "Mime", name + ".svg"), "w") as out:
        out.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40" viewBox="0 0 40 40">{body}</svg>\n')

for name, colour in SHEETS.items():
    write(name, f'<path d="M8 3h17l8 8v26H8z" fill="{colour}"/><path d="M25 3v8h8z" fill="#ffffff" opacity="0.45"/>')
for name, mark in FOLDERS.items():
    body = '<path d="M3 9h13l3 3h18v22H3z" fill="#6fb6fb"/><path d="M3 14h34v20H3z" fill="#4297fe"/>'
    if mark:
        body += f'<circle cx="31" cy="30" r="7" fill="{mark}" stroke="#ffffff" stroke-width="1.5"/>'
    write(name, body)
