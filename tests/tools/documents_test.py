"""The options the documents list are the options the engine announces.

The README's table, the manual page's list and the release archives'
README.txt each name every UCI option once, in the order the engine's "uci"
answer gives them; the README and the manual give each one's type and default,
the manual its range too. The lichess-bot block of the README sets only
options the engine has, to values python-chess lets through. A new option, or
a changed range or default, that one of them has not heard of fails here.

KESTROVA names the engine and KESTROVA_SOURCE the source tree."""

import os
import re
import subprocess
import unittest
from pathlib import Path

SOURCE = Path(os.environ.get("KESTROVA_SOURCE", Path(__file__).resolve().parents[2]))
OPTION_LINE = re.compile(r"^option name (.+?) type (\w+)(?: default (\S*))?(?: min (-?\d+) max (-?\d+))?$")


def announced_options():
    """The engine's options as its "uci" answer gives them: name, type,
    default (None for a button), least and largest value (spins only)."""
    answer = subprocess.run([os.environ["KESTROVA"]], input="uci\nquit\n", capture_output=True, text=True,
                            timeout=60, check=True).stdout
    options = []
    for line in answer.splitlines():
        match = OPTION_LINE.match(line)
        if match:
            name, kind, default, least, largest = match.groups()
            options.append((name, kind, default, least and int(least), largest and int(largest)))
    return options


def section(text, heading):
    """The lines of a document between a heading (Markdown's, or a line over
    a row of dashes) and the next one."""
    lines = text.splitlines()
    start = lines.index(heading) + 1
    if lines[start].startswith(("---", "===")):
        start += 1
    end = next((i for i in range(start, len(lines)) if lines[i].startswith(("#", "---"))), len(lines))
    return lines[start:end]


class OptionsInTheDocuments(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.options = announced_options()
        cls.names = [option[0] for option in cls.options]

    def test_the_engine_announces_options(self):
        self.assertIn("MultiPV", self.names)

    def test_readme_table_has_one_row_per_option_with_its_type_and_default(self):
        readme = (SOURCE / "README.md").read_text()
        rows = [re.match(r"^\| `([^`]+)` \| (\w+) \|([^|]*)\|", line) for line in section(readme, "## Options")]
        listed = [(row[1], row[2], row[3].strip() or None) for row in rows if row]
        self.assertEqual(listed, [option[:3] for option in self.options])

    def test_manual_lists_each_option_with_its_type_range_and_default(self):
        manual = (SOURCE / "doc" / "kestrova.6").read_text()
        listed = re.findall(r"^\.B (.+?) \\fR\((.+)\)$", manual.split(".SS Options", 1)[1].split(".SS", 1)[0],
                            re.MULTILINE)
        expected = []
        for name, kind, default, least, largest in self.options:
            words = [kind] + ([f"{least} to {largest}"] if kind == "spin" else [])
            words += [f"default {default}"] if default is not None else []
            expected.append((name, ", ".join(words)))
        self.assertEqual(listed, expected)

    def test_archive_readme_names_every_option(self):
        text = (SOURCE / "doc" / "README.txt").read_text()
        listed = [line.strip().split("  ")[0] for line in section(text, "Options") if re.match(r"^  \S", line)]
        self.assertEqual(listed, self.names)

    def test_lichess_bot_block_sets_only_options_the_engine_has_within_their_range(self):
        readme = (SOURCE / "README.md").read_text()
        block = re.search(r"```yaml\n(.*?)```", readme, re.DOTALL)[1].splitlines()
        start = next(i for i, line in enumerate(block) if line.strip() == "uci_options:")
        indent = len(block[start + 1]) - len(block[start + 1].lstrip())
        settings = {}
        for line in block[start + 1:]:
            if len(line) - len(line.lstrip()) < indent:
                break
            name, value = (part.strip() for part in line.split(":", 1))
            settings[name] = value
        self.assertTrue(settings)
        options = {option[0]: option for option in self.options}
        for name, value in settings.items():
            with self.subTest(option=name):
                self.assertIn(name, options)
                _, kind, _, least, largest = options[name]
                if kind == "spin":
                    self.assertTrue(least <= int(value) <= largest, f"{value} outside {least} to {largest}")
                elif kind == "check":
                    self.assertIn(value, ("true", "false"))


if __name__ == "__main__":
    unittest.main()
