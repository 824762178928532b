// Reads a tsca library back with the jcampconverter JCAMP-DX reader and
// checks every entry against the file's own lines.
// Usage: node read_library.mjs LIBRARY_WITH_END_RECORDS PLAIN_LIBRARY EXPORTED
import { readFileSync } from 'node:fs';
import { convert } from 'jcampconverter';

const [endRecordsPath, plainPath, exportedText] = process.argv.slice(2);
const exported = Number(exportedText);
const options = { keepRecordsRegExp: /.*/, noTrimRegExp: /.*/, dynamicTyping: false };
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };

// The values as written: every line of the file, label by label.
function writtenFields(text) {
  const fields = { TITLE: [], 'CAS NAME': [], MOLFORM: [], 'CAS REGISTRY NO': [] };
  for (const line of text.split('\r\n')) {
    const match = /^##([^=]*)=(.*)$/s.exec(line);
    if (match && match[1] in fields) fields[match[1]].push(match[2]);
  }
  return fields;
}

const endText = readFileSync(endRecordsPath, 'latin1');
const written = writtenFields(endText);
const read = convert(endText, options);
check(read.entries.length === exported,
  `top-level entries ${read.entries.length}, expected ${exported}`);
check(read.flatten.length === exported, `entries read ${read.flatten.length}`);
read.flatten.forEach((entry, i) => {
  const where = `entry ${i + 1}`;
  check(entry.title === written.TITLE[i], `${where}: title ${JSON.stringify(entry.title)}`);
  check(entry.info.CASNAME === written['CAS NAME'][i],
    `${where}: CAS NAME ${JSON.stringify(entry.info.CASNAME)} != ${JSON.stringify(written['CAS NAME'][i])}`);
  check(entry.info.MOLFORM === written.MOLFORM[i],
    `${where}: MOLFORM ${JSON.stringify(entry.info.MOLFORM)} != ${JSON.stringify(written.MOLFORM[i])}`);
  check(entry.info.CASREGISTRYNO === written['CAS REGISTRY NO'][i],
    `${where}: CAS REGISTRY NO ${JSON.stringify(entry.info.CASREGISTRYNO)}`);
  const data = entry.spectra?.[0]?.data;
  check(entry.spectra?.length === 1 && JSON.stringify(data) === '{"x":[2],"y":[1000]}',
    `${where}: peaks ${JSON.stringify(data)}`);
});

// Without end records the reader nests every entry in the one before it.
const plain = convert(readFileSync(plainPath, 'latin1'), options);
check(plain.entries.length === Math.min(exported, 1),
  `plain library: ${plain.entries.length} top-level entries, expected one nested block`);

for (const failure of failures.slice(0, 20)) console.error(failure);
console.log(`${exported} entries read back: ${failures.length === 0 ? 'all exact' : `${failures.length} differences`}`);
process.exit(failures.length === 0 ? 0 : 1);
