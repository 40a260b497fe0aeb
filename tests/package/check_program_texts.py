"""Reads back what the programs say about themselves against their man pages
and the package's Description, so that none of them can drift from the
others: the desktops the build knows (in --help, in the error for an unknown
desktop, in the man pages, in the Description), the options (--help against
the man page) and the exit statuses (--help against EXIT STATUS).

Usage: check_program_texts.py WINDOW_PROGRAM CLI_PROGRAM PACKAGING_BUILD_FOLDER
Prints one line per problem and exits 1 when there is any.
"""
import os
import re
import subprocess
import sys

DESKTOP_WORDS = {"x11": "X11", "wlroots": "wlroots", "gnome": "GNOME", "win32": "Windows"}


def run(command):
    environment = dict(os.environ, MANWIDTH="400", LANG="C.UTF-8")
    done = subprocess.run(command, capture_output=True, text=True, timeout=60, env=environment)
    return done.stdout + done.stderr


def names(text, pattern, what, problems):
    found = re.search(pattern, " ".join(text.split()))
    if found is None:
        problems.append(f"{what} names no desktops: {text.strip()[:300]!r}")
        return None
    return [name for name in re.split(r",\s*|\s+(?:and|or)\s+", found.group(1).strip()) if name]


def options(text):
    return set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", text))


def section(page, title):
    found = re.search(rf"^{title}\n(.*?)(?=^[A-Z][A-Z ]+\n|\Z)", page, re.S | re.M)
    return found.group(1) if found else ""


def statuses(text):
    return set(int(number) for number in re.findall(r"(?<![\w.])(\d+)(?![\w.])", text))


def main():
    window, cli, packaging = sys.argv[1:4]
    problems = []
    window_help = run([window, "--help"])
    cli_help = run([cli, "--help"])
    command_helps = "".join(run([cli, command, "--help"]) for command in ("record", "replay", "info", "plot"))
    window_page = run(["man", "-l", os.path.join(packaging, "vellumar10.1")])
    cli_page = run(["man", "-l", os.path.join(packaging, "vellumar10-cli.1")])
    description = open(os.path.join(packaging, "package_description.txt"), encoding="utf-8").read()

    lists = {
        "vellumar10 --help": names(window_help, r"desktop to use: ([^;]*);", "vellumar10 --help", problems),
        "vellumar10-cli --help": names(cli_help, r"desktop to use: ([^;]*);", "vellumar10-cli --help", problems),
        "the window's error": names(run([window, "--desktop", "no-such-desktop"]), r"the known ones are ([^.]*)\.",
                                    "vellumar10 --desktop no-such-desktop", problems),
        "the command line's error": names(run([cli, "--desktop", "no-such-desktop", "info", "a"]),
                                          r"this build knows ([^(]*) \(", "vellumar10-cli's error", problems),
        "man vellumar10": names(window_page, r"one of ([^;]*);", "man vellumar10", problems),
        "man vellumar10-cli": names(cli_page, r"one of ([^;]*);", "man vellumar10-cli", problems),
    }
    known = lists["the window's error"]
    for where, listed in lists.items():
        if listed is not None and known is not None and listed != known:
            problems.append(f"{where} names the desktops {listed}, the program knows {known}")
    for desktop in known or []:
        word = DESKTOP_WORDS.get(desktop)
        if word and word not in description:
            problems.append(f"the package's Description does not say it works on {word} ({desktop})")
    for false_text in ("only through XWayland", "Could NOT"):
        if false_text in description:
            problems.append(f"the package's Description says {false_text!r}")

    for program, help_text, page in (("vellumar10", window_help, window_page),
                                     ("vellumar10-cli", cli_help + command_helps, cli_page)):
        in_help, in_page = options(help_text), options(page)
        if in_help != in_page:
            problems.append(f"{program}: options only in --help {sorted(in_help - in_page)}, "
                            f"only in the man page {sorted(in_page - in_help)}")
        help_statuses = statuses(help_text[help_text.find("Exit status"):].split("\n\n")[0])
        page_statuses = statuses(section(page, "EXIT STATUS"))
        if not help_statuses or help_statuses != page_statuses:
            problems.append(f"{program}: exit statuses {sorted(help_statuses)} in --help, "
                            f"{sorted(page_statuses)} in the man page")
        for what, text in (("--help", help_text), ("man page", page)):
            if "win32" in text and "win32" not in (known or []):
                problems.append(f"{program}'s {what} offers win32, which this build does not hold")

    for problem in problems:
        print(f"check_program_texts: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
