// Compares two folders of pictures (the look pictures of two builds, say): for each PNG of the
// first that the second also holds, the share of pixels that are the same, and for each that
// differs a sheet beside the folders' pictures, `<name>` from the first, from the second and the
// differing pixels in white, written to the output folder to look at.
//   node tools/content/compare.mjs <before-dir> <after-dir> [<sheet-dir>]
// Prints one line per picture and the lowest share; exits 1 when a picture is missing or of
// another size.
import fs from 'node:fs';
import path from 'node:path';
import { PNG } from 'pngjs';

const [before, after, sheets] = process.argv.slice(2);
if (!before || !after) {
  console.error('usage: node tools/content/compare.mjs <before-dir> <after-dir> [<sheet-dir>]');
  process.exit(2);
}
if (sheets) fs.mkdirSync(sheets, { recursive: true });

const read = (file) => PNG.sync.read(fs.readFileSync(file));
let lowest = 100, failed = false, pixels = 0, same = 0;
for (const name of fs.readdirSync(before).filter((n) => n.endsWith('.png')).sort()) {
  const other = path.join(after, name);
  if (!fs.existsSync(other)) {
    console.log(`${name}: missing in ${after}`);
    failed = true;
    continue;
  }
  const a = read(path.join(before, name)), b = read(other);
  if (a.width !== b.width || a.height !== b.height) {
    console.log(`${name}: ${a.width}x${a.height} against ${b.width}x${b.height}`);
    failed = true;
    continue;
  }
  const n = a.width * a.height;
  const differs = new Uint8Array(n);
  let equal = 0;
  for (let i = 0; i < n; ++i) {
    const o = i * 4;
    if (a.data[o] === b.data[o] && a.data[o + 1] === b.data[o + 1] && a.data[o + 2] === b.data[o + 2] &&
        a.data[o + 3] === b.data[o + 3]) ++equal;
    else differs[i] = 1;
  }
  pixels += n;
  same += equal;
  const share = (equal * 100) / n;
  lowest = Math.min(lowest, share);
  console.log(`${name}: ${share.toFixed(3)} % equal (${n - equal} pixels differ)`);
  if (sheets && equal < n) {
    const sheet = new PNG({ width: a.width * 3, height: a.height });
    for (let y = 0; y < a.height; ++y)
      for (let x = 0; x < a.width; ++x) {
        const i = y * a.width + x, o = i * 4;
        for (const [k, src] of [[0, a.data], [1, b.data]]) {
          const t = (y * sheet.width + x + k * a.width) * 4;
          for (let c = 0; c < 4; ++c) sheet.data[t + c] = src[o + c];
        }
        const t = (y * sheet.width + x + 2 * a.width) * 4;
        const v = differs[i] ? 255 : 0;
        sheet.data.set([v, v, v, 255], t);
      }
    fs.writeFileSync(path.join(sheets, name), PNG.sync.write(sheet));
  }
}
console.log(`lowest ${lowest.toFixed(3)} %; all pictures ${pixels ? ((same * 100) / pixels).toFixed(3) : '-'} %`);
process.exit(failed ? 1 : 0);
