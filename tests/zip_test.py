"""The agency's download as it comes, a ZIP archive, through tsca-convert:
archives made by Python's zipfile and by Info-ZIP's zip, stored and
deflated, with several members, each converted exactly as the table inside
it; archives that cannot be converted refused before any output is touched;
and archives cut, damaged or lying about their sizes, which fail with a
message and never leave a summary that vouches for the library."""

import json
import os
import struct
import subprocess
import unittest
import zipfile

import support

TSCA_CONVERT = os.environ["TSCA_CONVERT"]
SAMPLE = support.SOURCE / "examples" / "TSCAINV_122026.csv"
TABLE = "TSCAINV_122026.csv"
CONFIDENTIAL = b"Accession No,Generic Name\r\n12345,Substituted alkane\r\n"


def big_table(rows):
    """The sample's rows again and again, as many as `rows`: a member larger
    than one read, so that a fault in its later bytes is met after the
    outputs were opened."""
    header, *body = SAMPLE.read_bytes().splitlines(keepends=True)
    return header + b"".join(body[i % len(body)] for i in range(rows))


class ZipTest(support.ScratchTest):
    def convert(self, *arguments, stdin=b""):
        return self.run_in_folder(support.own_devices([TSCA_CONVERT, *arguments]), stdin=stdin)

    def zipped(self, name, members, compression=zipfile.ZIP_DEFLATED, **options):
        with zipfile.ZipFile(self.path(name), "w", compression, **options) as archive:
            for member, data in members:
                archive.writestr(member, data)
        return self.path(name)

    def library_of(self, source, *arguments):
        result = self.convert("-o", "lib", "-s", "sum.txt", *arguments, str(source))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        return self.path("lib").read_bytes(), self.path("sum.txt").read_bytes()

    def test_archives_convert_as_the_table_inside(self):
        table = SAMPLE.read_bytes()
        for format in ("hpj", "jcamp"):
            expected = self.library_of(SAMPLE, "--format", format)
            cases = {
                "deflated, beside the confidential table": self.zipped(
                    "a.zip", [(TABLE, table), ("PMNACC_122026.csv", CONFIDENTIAL)]),
                "stored, after it, in a folder": self.zipped(
                    "b.zip", [("PMNACC_122026.csv", CONFIDENTIAL), ("2026/" + TABLE, table)],
                    zipfile.ZIP_STORED),
                "ZIP64 records": self.zipped("c.zip", [(TABLE, table)], allowZip64=True),
                "the name in small letters": self.zipped("d.zip", [(TABLE.lower(), table)]),
            }
            with zipfile.ZipFile(self.path("c.zip"), "a", allowZip64=True) as archive:
                with archive.open("readme.txt", "w", force_zip64=True) as member:
                    member.write(b"ZIP64 sizes in the extra field\n")
            (self.path(TABLE)).write_bytes(table)
            (self.path("readme.txt")).write_bytes(b"read me\n")
            for level in ("-0", "-9"):
                name = "zip" + level + ".zip"
                subprocess.run(["zip", "-q", level, name, "readme.txt", TABLE], cwd=self.folder,
                               check=True)
                cases["Info-ZIP's zip " + level] = self.path(name)
            for case, archive in cases.items():
                with self.subTest(format=format, case=case):
                    self.assertEqual(self.library_of(archive, "--format", format), expected)

    def test_edition_and_counts_from_the_member(self):
        archive = self.zipped("download.zip", [("TSCAINV_032027.csv", SAMPLE.read_bytes())])
        result = self.convert("--json", "-o", os.devnull, "-s", os.devnull, str(archive))
        self.assertEqual(result.returncode, 0, result.stderr)
        counts = json.loads(result.stdout)
        self.assertEqual((counts["edition"], counts["exported"], counts["examined"]),
                         ("03/2027", 20, 21))

    def test_archives_refused_before_any_output_is_touched(self):
        table = SAMPLE.read_bytes()
        encrypted = bytearray(self.zipped("enc.zip", [(TABLE, table)]).read_bytes())
        for signature, flags_at in ((b"PK\x03\x04", 6), (b"PK\x01\x02", 8)):
            at = encrypted.find(signature)
            encrypted[at + flags_at] |= 1
        self.path("enc.zip").write_bytes(encrypted)
        cases = [
            (self.zipped("none.zip", [("PMNACC_122026.csv", CONFIDENTIAL), ("readme.txt", b"x")]),
             "is a ZIP archive without the inventory's table TSCAINV_*.csv"
             " (it holds PMNACC_122026.csv, readme.txt)"),
            (self.zipped("two.zip", [(TABLE, table), ("old/TSCAINV_062026.csv", table)]),
             "is a ZIP archive with several inventory tables (TSCAINV_122026.csv,"
             " old/TSCAINV_062026.csv): unpack the one to convert"),
            (self.zipped("bz.zip", [(TABLE, table)], zipfile.ZIP_BZIP2),
             "TSCAINV_122026.csv is compressed by a method this program does not read (12)"),
            (self.path("enc.zip"),
             "TSCAINV_122026.csv is encrypted, which this program does not read"),
        ]
        for archive, message in cases:
            with self.subTest(archive=archive.name):
                self.path("lib").write_bytes(b"earlier library")
                self.path("sum.txt").write_bytes(b"earlier summary")
                result = self.convert("-o", "lib", "-s", "sum.txt", archive.name)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr.decode(),
                                 f"tsca-convert: {archive.name}: {message}\n")
                self.assertEqual(self.path("lib").read_bytes(), b"earlier library")
                self.assertEqual(self.path("sum.txt").read_bytes(), b"earlier summary")

    def test_an_archive_on_standard_input_is_refused(self):
        archive = self.zipped("a.zip", [(TABLE, SAMPLE.read_bytes())])
        expected = ("tsca-convert: standard input: is a ZIP archive, which is read only from a"
                    " file: name the file itself\n")
        piped = self.convert("-o", "lib", "-s", "sum.txt", "-", stdin=archive.read_bytes())
        with open(archive, "rb") as redirected:
            from_file = subprocess.run([TSCA_CONVERT, "-o", "lib", "-s", "sum.txt", "-"],
                                       cwd=self.folder, stdin=redirected, capture_output=True,
                                       timeout=60)
        for result in (piped, from_file):
            self.assertEqual((result.returncode, result.stderr.decode()), (1, expected))
        self.assertFalse(self.path("lib").exists())

    def test_a_listing_line_inside_a_zip_is_bounded(self):
        # 1 GiB of one line in a few MB of deflated data: not held.
        with zipfile.ZipFile(self.path("long.zip"), "w", zipfile.ZIP_DEFLATED,
                             compresslevel=1) as archive:
            with archive.open("TSCAINV_122026.csv", "w", force_zip64=True) as member:
                member.write(b"RN: 50-00-0 IN: Formaldehyde SN: MF: CH2O UV: N\r\nRN: 1 IN: ")
                for _ in range(1024):
                    member.write(b"x" * (1 << 20))
                member.write(b" SN: MF: C UV: N\r\nRN: 64-17-5 IN: Ethanol SN: MF: C2H6O UV: N\r\n")
        status, kib, error = self.peak_kib(
            [TSCA_CONVERT, "-q", "-o", "lib", "--report", "r.tsv", "long.zip"])
        self.assertEqual(status, 0, error)
        self.assertLess(kib, 64 * 1024)
        rows = [row.split("\t")[:2] for row in self.path("r.tsv").read_text().splitlines()[1:]]
        self.assertEqual(rows, [["2", "line too long"]])
        self.assertEqual(self.path("lib").read_bytes().count(b"##TITLE="), 2)

    def test_a_message_names_few_members(self):
        self.zipped("many.zip", [(f"part{i}.txt", b"x") for i in range(30)])
        result = self.convert("many.zip")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode(),
                         "tsca-convert: many.zip: is a ZIP archive without the inventory's table"
                         " TSCAINV_*.csv (it holds part0.txt, part1.txt, part2.txt, part3.txt,"
                         " part4.txt and 25 more)\n")

    def test_cut_damaged_and_lying_archives(self):
        table = big_table(40000)
        archive = self.zipped("good.zip", [(TABLE, table)]).read_bytes()
        stored = self.zipped("stored.zip", [(TABLE, table)], zipfile.ZIP_STORED).read_bytes()
        directory = archive.rfind(b"PK\x01\x02")

        def with_field(data, at, value):
            changed = bytearray(data)
            struct.pack_into("<I", changed, at, value)
            return bytes(changed)

        def flipped(data, at):
            changed = bytearray(data)
            changed[at] ^= 0x55
            return bytes(changed)

        size = struct.unpack_from("<I", archive, directory + 24)[0]
        crc = struct.unpack_from("<I", archive, directory + 16)[0]
        stored_directory = stored.rfind(b"PK\x01\x02")

        def both(data, directory_at, field, value):
            """The field said so in the directory and in the local header
            alike (the member's header is the archive's first)."""
            local = {16: 14, 20: 18, 24: 22}[field]
            return with_field(with_field(data, directory_at + field, value), local, value)

        cases = {
            "cut in its data": (archive[: len(archive) // 2], "the end of its directory is missing"),
            "cut in its directory": (archive[: directory + 20], "the end of its directory"),
            "cut after its first header": (archive[:40], "the end of its directory is missing"),
            "saying it is larger": (both(archive, directory, 24, size + 1000),
                                    "holds less than the archive's directory says"),
            "saying it is smaller": (both(archive, directory, 24, size - 1000),
                                     "holds more than the archive's directory says"),
            "with another checksum": (both(archive, directory, 16, crc ^ 1),
                                      "is damaged: its checksum does not match"),
            # Two readers must not find two members: headers that disagree.
            "its directory alone saying another size": (
                with_field(archive, directory + 24, size + 1000),
                "the size of TSCAINV_122026.csv in its local header is not its directory's"),
            "its directory alone saying another checksum": (
                with_field(archive, directory + 16, crc ^ 1),
                "the checksum of TSCAINV_122026.csv in its local header is not its directory's"),
            # Inflated, it ends early, runs on or comes out otherwise.
            "a byte of its data changed": (flipped(archive, len(archive) // 2),
                                           "TSCAINV_122026.csv "),
            "stored, a byte changed": (flipped(stored, len(stored) // 2),
                                       "is damaged: its checksum does not match"),
            "stored, saying its data runs on": (
                both(both(stored, stored_directory, 20, len(stored)), stored_directory, 24,
                     len(stored)), "runs past where"),
        }
        for case, (data, words) in cases.items():
            with self.subTest(case=case):
                self.path("x.zip").write_bytes(data)
                result = self.convert("-o", "lib", "-s", "sum.txt", "x.zip")
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(words, result.stderr.decode())
                self.assertTrue(result.stderr.decode().startswith("tsca-convert: x.zip: "))
                # A summary that vouches for nothing, where the run got so far.
                summary = self.path("sum.txt")
                self.assertEqual(summary.read_bytes() if summary.exists() else b"", b"")


if __name__ == "__main__":
    unittest.main()
