// The average and monoisotopic masses mf-parser gives for each formula on
// standard input (one a line), as JSON lines: {formula, mass, exact}.
// Usage: node masses.mjs < FORMULAS
import { readFileSync } from 'node:fs';
import { MF } from 'mf-parser';

for (const formula of readFileSync(0, 'latin1').split('\n').filter(Boolean)) {
  const info = new MF(formula).getInfo();
  console.log(JSON.stringify({ formula, mass: info.mass, exact: info.monoisotopicMass }));
}
