// Reads a JCAMP-DX library with jcampconverter and prints one tab-separated
// line per spectrum: title, CAS NAME, MOLFORM, CAS REGISTRY NO, its peaks,
// then NAMES, $TSCA MOLFORM, $TSCA MW, MW, $EXACT MASS and $NOMINAL MASS
// (empty where a block has none), each line break of a value that went on
// over several lines read as a blank. Fails where the reader's typed reading
// does not give MW as a number, or the version as the number 4.24.
// Usage: node read_jcamp.mjs LIBRARY
import { readFileSync } from 'node:fs';
import { convert } from 'jcampconverter';

const text = readFileSync(process.argv[2], 'latin1');
const read = convert(text, { keepRecordsRegExp: /.*/, dynamicTyping: false });
const typed = convert(text, { keepRecordsRegExp: /.*/, dynamicTyping: true });
const blank = (value) => (value === undefined ? '' : String(value).replaceAll(/\r?\n/g, ' '));
for (const entry of typed.flatten) {
  if (entry.info.JCAMPDX !== 4.24) {
    console.error(`${entry.title}: JCAMPDX ${JSON.stringify(entry.info.JCAMPDX)} is not 4.24`);
    process.exitCode = 1;
  }
}
read.flatten.forEach((entry, i) => {
  if (!entry.spectra?.length) return;
  const peaks = entry.spectra.flatMap((spectrum) =>
    spectrum.data.x.map((x, i) => `${Number(x).toFixed(1)},${Number(spectrum.data.y[i]).toFixed(1)}`));
  console.log(['spectrum', blank(entry.title), blank(entry.info.CASNAME), blank(entry.info.MOLFORM),
    blank(entry.info.CASREGISTRYNO), ...peaks, blank(entry.info.NAMES),
    blank(entry.meta['TSCA MOLFORM']), blank(entry.meta['TSCA MW']), blank(entry.info.MW),
    blank(entry.meta['EXACT MASS']), blank(entry.meta['NOMINAL MASS']),
    ...['ID', 'ACTIVITY', 'FLAG', 'UVCB', 'DEF'].map((label) => blank(entry.meta[`TSCA ${label}`]))]
    .join('\t'));
  const mw = typed.flatten[i].info.MW;
  if (mw !== undefined && typeof mw !== 'number') {
    console.error(`${entry.title}: MW ${JSON.stringify(mw)} is no number`);
    process.exitCode = 1;
  }
});
