// The JavaScript package's cost in Node for what tests/bench/library_bench.c
// times: raw pixels converted `count` times and their text made; CPU time of
// the loop alone (the pixels are copied into the engine's memory each time,
// as every call does).
//
//   node library_bench.mjs PACKAGE_FOLDER PIXELS.rgb WIDTH HEIGHT COUNT COLUMNS
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [folder, file, ...numbers] = process.argv.slice(2);
const [width, height, count, columns] = numbers.map(Number);
const { convert } = await import(pathToFileURL(path.join(path.resolve(folder), 'index.js')));
const data = fs.readFileSync(file);
const cpu = () => { const { user, system } = process.cpuUsage(); return (user + system) / 1e6; };
const start = cpu();
let text = '';
for (let i = 0; i < count; i += 1) {
  const art = convert({ width, height, data, channels: 3 }, { columns });
  text = art.text;
  art.free();
}
console.log(`cpu ${(cpu() - start).toFixed(6)} text ${Buffer.byteLength(text)}`);
