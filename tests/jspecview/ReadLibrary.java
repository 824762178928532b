// Reads a JCAMP-DX file with JSpecView (Debian's libjmol-java) and prints
// what it found, one tab-separated line per spectrum, each line break of a
// value that went on over several lines read as a blank, then its error
// log.
// With "loader" after the file, reads it as the viewer's file loader does:
// no block range, and the first 400 characters looked at to tell a JCAMP-DX
// file from a binary one.
import java.io.BufferedReader;
import java.io.FileInputStream;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import jspecview.common.Coordinate;
import jspecview.common.Spectrum;
import jspecview.source.JDXReader;
import jspecview.source.JDXSource;

public class ReadLibrary {
  private static String field(Spectrum spectrum, String label, String missing) {
    for (String[] row : spectrum.getHeaderTable()) {
      if (row[0].replace("#", "").trim().equalsIgnoreCase(label)) return oneLine(row[1]);
    }
    return missing;
  }

  private static String oneLine(String value) {
    return value.replace("\r\n", " ").replace('\n', ' ');
  }

  private static String field(Spectrum spectrum, String label) {
    return field(spectrum, label, "(missing)");
  }

  public static void main(String[] args) throws Exception {
    JDXSource source;
    // Past 100 blocks JSpecView loads only the first spectrum unless it is
    // asked for a range: ask for them all, unless reading as the loader.
    final boolean loader = args.length > 1 && args[1].equals("loader");
    try (BufferedReader in = new BufferedReader(new InputStreamReader(
             new FileInputStream(args[0]), StandardCharsets.ISO_8859_1))) {
      source = JDXReader.createJDXSource(null, in, args[0], false, false, loader ? 0 : 1,
                                         loader ? 0 : Integer.MAX_VALUE, Float.NaN);
    }
    for (Spectrum spectrum : source.getSpectra()) {
      StringBuilder line = new StringBuilder("spectrum");
      line.append('\t').append(oneLine(spectrum.getTitle()));
      line.append('\t').append(field(spectrum, "CAS NAME"));
      line.append('\t').append(field(spectrum, "MOLFORM"));
      line.append('\t').append(field(spectrum, "CAS REGISTRY NO"));
      for (Coordinate point : spectrum.getXYCoords())
        line.append('\t').append(point.getXVal()).append(',').append(point.getYVal());
      for (String label : new String[] {"NAMES", "$TSCA MOLFORM", "$TSCA MW", "MW",
                                        "$EXACT MASS", "$NOMINAL MASS", "$TSCA ID",
                                        "$TSCA ACTIVITY", "$TSCA FLAG", "$TSCA UVCB",
                                        "$TSCA DEF"})
        line.append('\t').append(field(spectrum, label, ""));
      System.out.println(line);
    }
    String log = source.getErrorLog();
    System.out.println("log\t" + (log == null ? "" : log.replace('\n', ' ').trim()));
  }
}
