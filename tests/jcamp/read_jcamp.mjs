// Reads a JCAMP-DX library with jcampconverter and prints one tab-separated
// line per spectrum: title, CAS NAME, MOLFORM, CAS REGISTRY NO and its peaks.
// Usage: node read_jcamp.mjs LIBRARY
import { readFileSync } from 'node:fs';
import { convert } from 'jcampconverter';

const text = readFileSync(process.argv[2], 'latin1');
const read = convert(text, { keepRecordsRegExp: /.*/, dynamicTyping: false });
for (const entry of read.flatten) {
  if (!entry.spectra?.length) continue;
  const peaks = entry.spectra.flatMap((spectrum) =>
    spectrum.data.x.map((x, i) => `${Number(x).toFixed(1)},${Number(spectrum.data.y[i]).toFixed(1)}`));
  console.log(['spectrum', entry.title, entry.info.CASNAME, entry.info.MOLFORM,
    entry.info.CASREGISTRYNO, ...peaks].join('\t'));
}
