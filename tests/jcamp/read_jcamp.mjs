// Reads a JCAMP-DX library with jcampconverter and prints one tab-separated
// line per spectrum: title, CAS NAME, MOLFORM, CAS REGISTRY NO, its peaks,
// then NAMES, $TSCA MOLFORM, MW, $EXACT MASS and $NOMINAL MASS (empty where
// a block has none). Fails where the reader's typed reading does not give
// MW as a number.
// Usage: node read_jcamp.mjs LIBRARY
import { readFileSync } from 'node:fs';
import { convert } from 'jcampconverter';

const text = readFileSync(process.argv[2], 'latin1');
const read = convert(text, { keepRecordsRegExp: /.*/, dynamicTyping: false });
const typed = convert(text, { keepRecordsRegExp: /.*/, dynamicTyping: true });
const blank = (value) => (value === undefined ? '' : String(value));
read.flatten.forEach((entry, i) => {
  if (!entry.spectra?.length) return;
  const peaks = entry.spectra.flatMap((spectrum) =>
    spectrum.data.x.map((x, i) => `${Number(x).toFixed(1)},${Number(spectrum.data.y[i]).toFixed(1)}`));
  console.log(['spectrum', entry.title, entry.info.CASNAME, entry.info.MOLFORM,
    entry.info.CASREGISTRYNO, ...peaks, blank(entry.info.NAMES), blank(entry.meta['TSCA MOLFORM']),
    blank(entry.info.MW), blank(entry.meta['EXACT MASS']), blank(entry.meta['NOMINAL MASS'])]
    .join('\t'));
  const mw = typed.flatten[i].info.MW;
  if (mw !== undefined && typeof mw !== 'number') {
    console.error(`${entry.title}: MW ${JSON.stringify(mw)} is no number`);
    process.exitCode = 1;
  }
});
