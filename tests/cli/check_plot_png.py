"""Renders a picture the plot command wrote (rsvg-convert, then ImageMagick
to a plain pixel map) and checks in the pixels that every mark of the SVG
shows: a press's filled centre, a release's hollow centre inside its outline,
the start's ring and the end's diamond, none hidden under another mark.

Usage: check_plot_png.py FILE.svg PRESSES RELEASES
PRESSES and RELEASES count the marks the path must have (the legend's come on
top). Exits 1 with one line per mark that does not show.
"""
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

SVG = "{http://www.w3.org/2000/svg}"
WHITE = (255, 255, 255)


def colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def pixels(svg_path):
    png = svg_path[:-4] + ".png"
    subprocess.run(["rsvg-convert", svg_path, "-o", png], check=True, timeout=60)
    ppm = subprocess.run(["convert", png, "-alpha", "off", "-depth", "8", "ppm:-"], check=True,
                         capture_output=True, timeout=60).stdout
    fields = ppm.split(maxsplit=4)
    width, height, data = int(fields[1]), int(fields[2]), fields[4]
    return lambda x, y: tuple(data[3 * (int(y) * width + int(x)) + i] for i in range(3)), width, height


def near(seen, wanted, tolerance=70):
    return all(abs(a - b) <= tolerance for a, b in zip(seen, wanted))


def main():
    path, presses, releases = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    at, width, height = pixels(path)
    root = ElementTree.parse(path).getroot()
    problems = []
    marks = {"press": 0, "release": 0}
    for element in root.iter():
        tag = element.tag.removeprefix(SVG)
        fill, stroke = element.get("fill"), element.get("stroke")
        if tag == "circle" and element.get("r") == "4.5" or tag == "rect" and element.get("width") == "11":
            # A square is looked at near its corner, beside a circle that the
            # other button's change on the same sample draws inside it.
            if tag == "circle":
                x, y, reach, inside = float(element.get("cx")), float(element.get("cy")), 4.5, 0
            else:
                x, y, reach, inside = float(element.get("x")) + 5.5, float(element.get("y")) + 5.5, 5.5, 4
            kind = "release" if fill == "#ffffff" else "press"
            marks[kind] += 1
            centre = at(x - inside, y - inside)
            if kind == "press" and not near(centre, colour(fill)):
                problems.append(f"the press mark at {x:.1f},{y:.1f} shows {centre} at its centre, not {fill}")
            if kind == "release":
                edge = at(x + reach, y)
                if not near(centre, WHITE, 40) or not near(edge, colour(stroke), 110):
                    problems.append(f"the release mark at {x:.1f},{y:.1f} shows {centre} inside and {edge} on "
                                    f"its outline, not white inside {stroke}")
        elif tag == "circle" and element.get("r") == "9":
            x, y = float(element.get("cx")), float(element.get("cy"))
            if not near(at(x, y - 9), colour(stroke), 110):
                problems.append(f"the start ring at {x:.1f},{y:.1f} shows {at(x, y - 9)} on its top, not {stroke}")
        elif tag == "polygon":
            top = element.get("points").split()[0].split(",")
            x, y = float(top[0]), float(top[1]) + 1
            if not near(at(x, y), colour(stroke), 110):
                problems.append(f"the end diamond at {x:.1f},{y:.1f} shows {at(x, y)} at its top, not {stroke}")
    # The legend shows each kind of button mark twice (left and right).
    if marks != {"press": presses + 2, "release": releases + 2}:
        problems.append(f"{marks} marks, expected {presses} presses and {releases} releases and the legend's")
    if len(root.findall(f"{SVG}polygon")) != 2:
        problems.append("there is no end diamond in the picture and the legend")
    for problem in problems:
        print(f"check_plot_png: {path} ({width} x {height}): {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
