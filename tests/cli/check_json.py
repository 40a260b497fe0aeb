"""Reads the JSON a command printed and checks fields of it.

Usage: check_json.py FILE PATH=VALUE ... [!PATH]
PATH is a dotted key path ("left_button.presses"); VALUE is JSON ("3",
"true", "\"run1.trc\""). !PATH checks that the key is absent. Exits 1 with
one line per mismatch.
"""
import json
import sys


def lookup(document, path):
    value = document
    for key in path.split("."):
        if not isinstance(value, dict) or key not in value:
            raise KeyError(path)
        value = value[key]
    return value


def main():
    with open(sys.argv[1], encoding="utf-8") as file:
        document = json.load(file)
    failures = []
    for check in sys.argv[2:]:
        if check.startswith("!"):
            try:
                lookup(document, check[1:])
                failures.append(f"{check[1:]} is present")
            except KeyError:
                pass
            continue
        path, expected = check.split("=", 1)
        try:
            actual = lookup(document, path)
        except KeyError:
            failures.append(f"{path} is missing")
            continue
        if actual != json.loads(expected):
            failures.append(f"{path} is {json.dumps(actual)}, expected {expected}")
    for failure in failures:
        print(f"check_json: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
