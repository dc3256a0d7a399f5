// Counts the distinct colours in a picture of the desktop window, within a part of the room
// that no control or tip covers (the left third, above the tool bar): the room's pixels scaled
// up without smoothing are colours of its colour table, a few hundred at most; smoothed, the
// blends between them come to tens of thousands.
//   node tests/shell/stage_colours.mjs <window.png>
import { readFileSync } from 'node:fs';
import { PNG } from 'pngjs';

const picture = PNG.sync.read(readFileSync(process.argv[2]));
const colours = new Set();
const width = Math.floor(picture.width / 3);
const height = Math.floor(picture.height * 0.75);
for (let y = 0; y < height; y++)
  for (let x = 0; x < width; x++) {
    const i = (y * picture.width + x) * 4;
    colours.add((picture.data[i] << 16) | (picture.data[i + 1] << 8) | picture.data[i + 2]);
  }
console.log(colours.size);
