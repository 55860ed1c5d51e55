#!/usr/bin/python3
"""The program's windows as its Wayland requests show them, read from a
WAYLAND_DEBUG=client log on standard input: one line per xdg_toplevel, in
the order made,

    NUMBER PARENT CONTENT_HEIGHT WINDOW_HEIGHT APP_ID

PARENT is the number of the window set as its parent (0: none),
CONTENT_HEIGHT the last maximum height asked for (the content, without a
frame), WINDOW_HEIGHT the last window geometry's height (with the frame the
client draws), "-" where never sent. Object ids are reused once destroyed,
so each request is taken for the latest window made with that id.
"""
import re
import sys

windows = []  # dicts, in the order made
by_toplevel, by_surface = {}, {}

for line in sys.stdin:
    if "-> " not in line:
        continue
    made = re.search(r"xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\)", line)
    if made:
        window = {"number": len(windows) + 1, "parent": 0, "content": "-", "height": "-", "app_id": "-"}
        windows.append(window)
        by_surface[made.group(1)], by_toplevel[made.group(2)] = window, window
        continue
    request = re.search(r"xdg_toplevel@(\d+)\.(set_parent|set_max_size|set_app_id)\((.*)\)", line)
    if request and request.group(1) in by_toplevel:
        window, arguments = by_toplevel[request.group(1)], request.group(3)
        if request.group(2) == "set_parent":
            parent = re.search(r"xdg_toplevel@(\d+)", arguments)
            window["parent"] = by_toplevel[parent.group(1)]["number"] if parent else 0
        elif request.group(2) == "set_max_size":
            window["content"] = arguments.split(", ")[1]
        else:
            window["app_id"] = arguments.strip('"')
        continue
    geometry = re.search(r"xdg_surface@(\d+)\.set_window_geometry\((.*)\)", line)
    if geometry and geometry.group(1) in by_surface:
        by_surface[geometry.group(1)]["height"] = geometry.group(2).split(", ")[3]

for w in windows:
    print(w["number"], w["parent"], w["content"], w["height"], w["app_id"])
