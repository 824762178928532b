# The conversion as a user might write it in awk, for the benchmark's race.
# Run in the folder of tscainv.dat as: LC_ALL=C gawk -f tsca.awk
function cut(text, start, count) {
  if (text == "" || count < 0) return ""
  if (start < 1) start = 1
  if (start > length(text)) return ""
  return substr(text, start, count)
}
BEGIN {
  RS = "\n"
  library = "tsca.hpj"
  printf "" > library
  while ((getline raw < "tscainv.dat") > 0) {
    stop = index(raw, "\032")
    if (stop == 1) break
    if (stop > 1) raw = substr(raw, 1, stop - 1)
    line = raw
    gsub(/[^ -~]/, "", line)
    examined++
    if (index(line, "MF: (")) polymers++
    else if (index(line, "Unspecified")) unspecified++
    else {
      rn = index(line, "RN:"); in_ = index(line, "IN:"); sn = index(line, "SN:")
      mf = index(line, "MF:"); uv = index(line, "UV:")
      formula = cut(line, mf + 4, uv - mf - 4)
      trimmed = formula
      gsub(/^[ ]+|[ ]+$/, "", trimmed)
      if (trimmed != "") {
        dot = index(formula, ".")
        if (dot) { formula = cut(formula, 1, dot - 1); complex++ }
        exported++
        printf "##TITLE=Library Entry 1 in TSCA\r\n##JCAMPDX=Revision 4.10\r\n##DATA TYPE=MASS SPECTRUM\r\n##SAMPLE DESCRIPTION= TSCA Listing\r\n##NAMES=\r\n##CAS NAME=%s\r\n##MOLFORM=%s\r\n##CAS REGISTRY NO=%s\r\n##MP=-3.00000e+02\r\n##BP=-3.00000e+02\r\n##MW=\r\n##$RETENTION INDEX=0.00000e+00\r\n##$CONDENSED SPECTRUM=NO\r\n##NPOINTS=1\r\n##XYDATA=(XY..XY)\r\n  2  1000\r\n", cut(line, in_ + 4, sn - in_ - 4), formula, cut(line, rn + 4, in_ - rn - 4) > library
      }
    }
    if (stop > 1) break
  }
  close(library)
  summary = "tsca.txt"
  printf "TSCA DATA RUN ON %s\r\n", strftime("%m/%d/%y") > summary
  printf "      Total exported: %d\r\n      Total polymers: %d\r\n       Total Complex: %d\r\nTotal unspecified MF: %d\r\n      Total examined: %d\r\n", exported, polymers, complex, unspecified, examined > summary
  close(summary)
}
