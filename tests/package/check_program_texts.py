"""Reads back what the programs say about themselves against their man pages
and the package's Description, so that none of them can drift from the
others: the desktops the build knows (in --help, in the error for an unknown
desktop, in the man pages, in the Description), the options (--help against
the man page) and the exit statuses (--help against EXIT STATUS).

It also reads every text that describes desktops (the Description, the man
pages, the metainfo, --help, the README) against the desktops' rows
(platform/**/desktop_row.txt): what a text says a desktop records and stops
a replay on must be what its row says, a text with a desktop list names
every desktop of the build, and the README's Desktops table agrees with the
rows.

Usage: check_program_texts.py WINDOW_PROGRAM CLI_PROGRAM PACKAGING_BUILD_FOLDER SOURCE_FOLDER
Prints one line per problem and exits 1 when there is any.
"""
import glob
import html
import os
import re
import subprocess
import sys

# A clause that says a desktop does not record, and one that says Esc stops
# a replay (or the negation that is no such claim), and the words that limit
# an Esc claim to the desktops that allow it.
REFUSES_RECORDING = re.compile(r"refuses? (?:Start|recording)|recording is refused|does not record|"
                               r"lets? no program read the pointer|cannot record")
ESC_STOPS = re.compile(r"\bEsc\b[^.;]*?\bstops?\b", re.I)
ESC_DOES_NOT = re.compile(r"\bEsc\b (?:does not|cannot|is not|never)", re.I)
ESC_LIMITED = re.compile(r"where (?:the|a|its) desktop|on a desktop that|where it can|where Esc can|only while", re.I)


def read_rows(source):
    """Each desktop row: its name, whether the automatic choice tries it, and
    its cases as (word, label, set of abilities)."""
    rows = {}
    for path in sorted(glob.glob(os.path.join(source, "platform", "**", "desktop_row.txt"), recursive=True)):
        fields, cases = {}, []
        for line in open(path, encoding="utf-8"):
            found = re.match(r"^([a-z_]+): (.*)$", line.rstrip("\n"))
            if not found:
                continue
            if found.group(1) == "case":
                parts = [part.strip() for part in found.group(2).split("|")]
                cases.append((parts[0], parts[1], set(parts[2].split())))
            else:
                fields[found.group(1)] = found.group(2).strip()
        rows[fields["name"]] = {"automatic": fields.get("chosen") == "automatic", "cases": cases}
    return rows


def desktop_words(rows, names):
    """The case words of the named desktops the automatic choice tries (the
    others are for tests), longest first, each with its cases."""
    words = {}
    for name in names:
        if not rows.get(name, {}).get("automatic"):
            continue
        for word, _, abilities in rows[name]["cases"]:
            words.setdefault(word, []).append(abilities)
    return sorted(words.items(), key=lambda item: -len(item[0]))


def named(clause, words):
    """The desktop words a clause names, each one once, none inside a longer one."""
    found, taken = [], []
    for word, cases in words:
        for match in re.finditer(rf"(?<![\w-]){re.escape(word)}(?![\w-])", clause):
            if any(start <= match.start() < end for start, end in taken):
                continue
            taken.append((match.start(), match.end()))
            found.append((match.start(), word, cases))
    return sorted(found)


def check_claims(where, text, words, problems):
    """What each clause says a desktop records and stops on, against its cases.
    A clause that names no desktop speaks of the desktops of the clause before
    it in the same paragraph; one that names none at all, of every desktop."""
    every = [(0, word, cases) for word, cases in words]
    for paragraph in re.split(r"\n\s*\n", text):
        paragraph = " ".join(paragraph.split())
        context = None
        for clause in re.split(r"(?<=[.;])\s+", paragraph):
            desktops = named(clause, words)
            if desktops:
                context = desktops
            refusal = REFUSES_RECORDING.search(clause)
            if refusal:
                for start, word, cases in desktops:
                    if start < refusal.start() and any("records" in case for case in cases):
                        problems.append(f"{where} says {word} does not record, its row says it does: {clause!r}")
            esc = ESC_STOPS.search(clause)
            if esc and not ESC_DOES_NOT.search(clause) and not ESC_LIMITED.search(clause):
                for _, word, cases in context or every:
                    if any("esc" not in case for case in cases):
                        problems.append(f"{where} says Esc stops a replay on {word}, its row says it does not "
                                        f"everywhere there: {clause!r}")


def check_names_every_desktop(where, text, words, problems):
    flat = " ".join(text.split())
    for word, _ in words:
        if not named(flat, [(word, [])]):
            problems.append(f"{where} does not describe {word}")


def constant(source, header, name):
    text = open(os.path.join(source, header), encoding="utf-8").read()
    return int(re.search(rf"\b{name} = ([0-9']+);", text).group(1).replace("'", ""))


def check_numbers(where, text, source, problems):
    """The interval limits and the largest sample count a text tells, against
    the constants that hold them."""
    low = constant(source, "engine/interval_limits.h", "kMinIntervalMs")
    high = constant(source, "engine/interval_limits.h", "kMaxIntervalMs")
    default = constant(source, "engine/interval_limits.h", "kDefaultIntervalMs")
    most = constant(source, "trace/trace_file_pair.h", "kMaxStepCount")
    flat = " ".join(text.split())
    for found in re.finditer(r"(\d+) to (\d+) (?:ms|milliseconds)\b(?:, (\d+) (?:at start|by default))?|"
                             r"(?:samples|for), (\d+) to (\d+) \(default (\d+)\)", flat):
        told = [int(n) for n in found.groups() if n is not None]
        if told != [low, high, default][:len(told)]:
            problems.append(f"{where} tells the interval as {found.group(0)!r}, the program keeps "
                            f"{low} to {high} ms, {default} at start")
    for found in re.finditer(r"(?:negative or above|more than) ([\d,]+)", flat):
        if int(found.group(1).replace(",", "")) != most:
            problems.append(f"{where} tells the largest sample count as {found.group(1)}, the program keeps {most}")


def check_readme_table(readme, rows, problems):
    """Each line of the README's Desktops table (record and Esc columns)
    against the cases of the row its backticked name names, in order."""
    table = readme.split("\n## Desktops", 1)[-1].split("\n#", 1)[0]
    lines = {}
    for line in table.splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        name = re.search(r"`([a-z0-9]+)`", cells[0]) if line.startswith("|") else None
        if name and len(cells) >= 5:
            lines.setdefault(name.group(1), []).append(cells)
    for name, row in rows.items():
        if not row["automatic"]:
            continue
        if name not in lines:
            problems.append(f"the README's Desktops table has no line for {name}")
            continue
        for cells, (word, _, abilities) in zip(lines[name], row["cases"]):
            for column, ability, what in ((1, "records", "records"), (4, "esc", "stops a replay on Esc")):
                says = cells[column].lower().startswith("yes")
                if says != (ability in abilities):
                    problems.append(f"the README's Desktops table says {word} {'' if says else 'never '}{what}, "
                                    f"its row says the opposite: {cells[column][:80]!r}")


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
    window, cli, packaging, source = sys.argv[1:5]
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
    rows = read_rows(source)
    words = desktop_words(rows, known or [])
    all_words = desktop_words(rows, rows.keys())
    metainfo = html.unescape(re.sub(r"<[^>]+>", " ",
                                    open(os.path.join(packaging, "vellumar10.metainfo.xml"), encoding="utf-8").read()))
    readme = open(os.path.join(source, "README.md"), encoding="utf-8").read()
    described = {"the package's Description": description, "man vellumar10": window_page,
                 "man vellumar10-cli": cli_page, "the metainfo": metainfo}
    for where, text in described.items():
        check_names_every_desktop(where, text, words, problems)
    described.update({"vellumar10 --help": window_help, "vellumar10-cli --help": cli_help + command_helps,
                      "README.md": "\n".join(line for line in readme.splitlines() if not line.startswith("|"))})
    for where, text in described.items():
        check_claims(where, text, all_words, problems)
    check_readme_table(readme, rows, problems)
    behaviour = open(os.path.join(source, "docs", "behaviour.md"), encoding="utf-8").read()
    for where, text in list(described.items()) + [("docs/behaviour.md", behaviour)]:
        check_numbers(where, text, source, problems)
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
