"""Reads the libraries back with a standard JCAMP-DX reader (jcampconverter,
pinned in tests/jcamp) for the sample listing and a generated one."""

import os
import subprocess
import sys
import unittest

import support

TSCA_CONVERT = os.environ["TSCA_CONVERT"]
NODE = os.environ.get("NODE", "node")
READER = support.SOURCE / "tests" / "jcamp" / "read_library.mjs"
GENERATOR = support.SOURCE / "bench" / "generate_listing.py"


class JcampReaderTest(support.ScratchTest):
    def read_back(self, listing):
        subprocess.run([TSCA_CONVERT, "-q", "--end-records", "-o", "end.jdx", listing],
                       cwd=self.folder, check=True)
        summary = subprocess.run([TSCA_CONVERT, "-s", "-", "-o", "plain.jdx", listing],
                                 cwd=self.folder, check=True, capture_output=True).stdout
        exported = summary.split(b"\r\n")[1].split(b":")[1].strip().decode()
        result = subprocess.run([NODE, str(READER), "end.jdx", "plain.jdx", exported],
                                cwd=self.folder, capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stderr + result.stdout)
        self.assertIn("all exact", result.stdout)
        return int(exported)

    def test_sample_listing(self):
        self.put_sample("sample.dat")
        self.assertEqual(self.read_back("sample.dat"), 26)

    def test_generated_listing(self):
        subprocess.run([sys.executable, str(GENERATOR), "5000", "generated.dat"],
                       cwd=self.folder, check=True)
        self.assertGreater(self.read_back("generated.dat"), 2000)


if __name__ == "__main__":
    unittest.main(argv=[__file__, "-v"])
