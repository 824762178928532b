"""The documents name files that exist: every path of the tree that the
README, CONTRIBUTING and docs/ put in backticks or link to."""

import pathlib
import re
import unittest

SOURCE = pathlib.Path(__file__).resolve().parent.parent
FOLDERS = ("conversion", "cli", "shell", "web", "cmake", "tests", "fuzz", "bench",
           "packaging", "examples", "docs", "scripts")


def named_paths(document):
    text = document.read_text()
    for quoted in re.findall(r"`([^`\s]+)`", text):
        if quoted.split("/")[0] in FOLDERS and "/" in quoted:
            yield quoted, SOURCE
    for target in re.findall(r"\]\(([^)#\s]+)(?:#[^)]*)?\)", text):
        if "://" not in target:
            yield target, document.parent


class DocsTest(unittest.TestCase):
    def test_named_files_exist(self):
        documents = [SOURCE / "README.md", SOURCE / "CONTRIBUTING.md",
                     *sorted((SOURCE / "docs").glob("*.md"))]
        for document in documents:
            for path, base in named_paths(document):
                with self.subTest(document=document.name, path=path):
                    pattern = path.rstrip("/")
                    # build/ and what the builds make are not in the tree.
                    if pattern.startswith("build/"):
                        continue
                    self.assertTrue(list(base.glob(pattern)), f"{path} named in {document.name}")


if __name__ == "__main__":
    unittest.main(argv=[__file__, "-v"])
