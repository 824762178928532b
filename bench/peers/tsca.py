"""The conversion as a user might write it in Python, for the benchmark's
race. Run in the folder of tscainv.dat."""

import time

DROPPED = bytes(c for c in range(256) if not 32 <= c <= 126)


def cut(text, start, count):
    if not text or count < 0:
        return b""
    start = max(start, 1)
    return text[start - 1:start - 1 + count]


def main():
    counts = dict(examined=0, polymers=0, unspecified=0, exported=0, complex=0)
    with open("tscainv.dat", "rb") as listing, open("tsca.hpj", "wb") as library:
        data = listing.read().split(b"\x1a", 1)[0]
        lines = data.split(b"\n")
        if lines[-1] == b"":
            lines.pop()
        for raw in lines:
            line = raw.translate(None, DROPPED)
            counts["examined"] += 1
            if b"MF: (" in line:
                counts["polymers"] += 1
                continue
            if b"Unspecified" in line:
                counts["unspecified"] += 1
                continue
            rn, in_, sn, mf, uv = (line.find(label) + 1 for label in
                                   (b"RN:", b"IN:", b"SN:", b"MF:", b"UV:"))
            formula = cut(line, mf + 4, uv - mf - 4)
            if not formula.strip(bytes(range(33))):
                continue
            if b"." in formula:
                formula = formula[:formula.index(b".")]
                counts["complex"] += 1
            counts["exported"] += 1
            library.write(
                b"##TITLE=Library Entry 1 in TSCA\r\n##JCAMPDX=Revision 4.10\r\n"
                b"##DATA TYPE=MASS SPECTRUM\r\n##SAMPLE DESCRIPTION= TSCA Listing\r\n"
                b"##NAMES=\r\n##CAS NAME=" + cut(line, in_ + 4, sn - in_ - 4) +
                b"\r\n##MOLFORM=" + formula +
                b"\r\n##CAS REGISTRY NO=" + cut(line, rn + 4, in_ - rn - 4) +
                b"\r\n##MP=-3.00000e+02\r\n##BP=-3.00000e+02\r\n##MW=\r\n"
                b"##$RETENTION INDEX=0.00000e+00\r\n##$CONDENSED SPECTRUM=NO\r\n"
                b"##NPOINTS=1\r\n##XYDATA=(XY..XY)\r\n  2  1000\r\n")
    with open("tsca.txt", "wb") as summary:
        summary.write(
            f"TSCA DATA RUN ON {time.strftime('%m/%d/%y')}\r\n"
            f"      Total exported: {counts['exported']}\r\n"
            f"      Total polymers: {counts['polymers']}\r\n"
            f"       Total Complex: {counts['complex']}\r\n"
            f"Total unspecified MF: {counts['unspecified']}\r\n"
            f"      Total examined: {counts['examined']}\r\n".encode())


if __name__ == "__main__":
    main()
