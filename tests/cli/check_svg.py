"""Parses a picture the plot command wrote with an XML parser and checks that
it is an SVG picture of a path: the title, the path's lines, the press and
release marks, the monitor's outline and the legend.

Usage: check_svg.py FILE TITLE MIN_MARKS
Exits 1 with one line saying what is wrong.
"""
import sys
import xml.etree.ElementTree as ElementTree

SVG = "{http://www.w3.org/2000/svg}"


def main():
    path, title, min_marks = sys.argv[1], sys.argv[2], int(sys.argv[3])
    try:
        root = ElementTree.parse(path).getroot()
    except ElementTree.ParseError as error:
        print(f"check_svg: {path} is not well-formed XML: {error}", file=sys.stderr)
        return 1
    problems = []
    if root.tag != SVG + "svg":
        problems.append(f"the root element is {root.tag}, not svg")
    found_title = root.find(SVG + "title")
    if found_title is None or found_title.text != title:
        problems.append(f"the title is {None if found_title is None else found_title.text!r}, not {title!r}")
    lines = root.findall(SVG + "polyline")
    if not lines:
        problems.append("there is no path line")
    colours = {line.get("stroke") for line in lines}
    if len(lines) > 1 and len(colours) < 2:
        problems.append("the path's lines are all one colour")
    marks = len(root.findall(SVG + "circle")) + len(
        [r for r in root.findall(SVG + "rect") if r.get("width") == "11"])
    if marks < min_marks:
        problems.append(f"{marks} marks, expected at least {min_marks}")
    if not any(r.get("stroke-dasharray") for r in root.findall(SVG + "rect")):
        problems.append("there is no monitor outline")
    texts = " ".join(t.text or "" for t in root.findall(SVG + "text"))
    for word in ("left button pressed", "right button released", "monitor"):
        if word not in texts:
            problems.append(f"the legend does not say {word!r}")
    for problem in problems:
        print(f"check_svg: {path}: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
