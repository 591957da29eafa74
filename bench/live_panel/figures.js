// What the live panel's benchmarks share: their statistics and the table
// (markdown) each writes to the file it is given and to its output.
import { writeFileSync } from "node:fs";

// The value at the p-th percentile of `values` (nearest rank).
export function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

export const ms = (v) => `${v.toFixed(1)} ms`;

// `rows`: [figure, measured, goal, met (true, false, or null for no goal)].
export function writeTable(out, title, rows) {
  let table = `\n${title}\n\n`;
  table += "| figure | measured | goal | met |\n|---|---|---|---|\n";
  for (const [figure, measured, goal, met] of rows)
    table += `| ${figure} | ${measured} | ${goal} | ${met === null ? "" : met ? "yes" : "no"} |\n`;
  writeFileSync(out, table);
  process.stdout.write(table);
}
