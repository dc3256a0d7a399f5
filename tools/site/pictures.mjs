// Renders the website's pictures from the shipped room with nook-cli and encodes them with sharp:
// pixel pictures as lossless WebP (scaled by whole factors, so every pixel stays a palette
// colour), the social preview as JPEG. Writes build/site/pictures/ and build/site/og-image.jpg;
// does nothing when neither the bundle nor this script changed since they were drawn.
//
//   node tools/site/pictures.mjs [bundle-dir]
import { execFile, execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import {
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import { promisify } from 'node:util';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import sharp from 'sharp';

const repo = fileURLToPath(new URL('../../', import.meta.url));
const at = (path) => join(repo, path);
const bundle = process.argv[2] ?? at('build/web/bundle');
const out = at('build/site/pictures');
const ogImage = at('build/site/og-image.jpg');
const icon = at('build/native/shell/icons/icon-128.png');

// A late-September evening in the room's town (UTC+2): dusk outside, the lamps on.
const EVENING = '2024-09-21T18:20:00Z';
const NOON = '2024-09-01T11:00:00Z';
// The cat curled up on the bed, settled into its pose.
const LOAFING = ['--cat', 'bed:loaf', '--cat-seconds', '3'];

const pose = (view) =>
  execFileSync(at('build/bin/nook-content'), ['pose', at('build/content'), view], {
    encoding: 'utf8',
  })
    .trim()
    .split(/\s+/);

/** name, nook-cli render flags, and the widths to write (whole multiples of the render's width). */
function pictures() {
  const window = pose('window-view');
  return [
    {
      name: 'hero',
      flags: ['--at', EVENING, '--size', '200x120', ...LOAFING],
      widths: [800, 1400, 2200],
    },
    {
      name: 'feature-cat',
      flags: [
        '--at',
        NOON,
        '--eye',
        '-2,30',
        '--height',
        '30',
        '--pitch',
        '-20',
        '--cat',
        'front:sitStare',
        '--cat-seconds',
        '3',
      ],
      widths: [640],
    },
    {
      name: 'feature-weather',
      flags: ['--at', NOON, ...window, '--weather', 'rainy', '--seconds', '4'],
      widths: [640],
    },
    {
      name: 'feature-lamps',
      flags: ['--at', '2024-09-01T22:00:00Z', '--yaw', '250', '--lights', 'floor,desk'],
      widths: [640],
    },
    { name: 'feature-sit', flags: ['--at', '2024-09-01T15:00:00Z', '--yaw', '35'], widths: [640] },
    ...['spring', 'summer', 'turning', 'autumn', 'late-autumn', 'winter'].map((season) => ({
      name: `season-${season}`,
      flags: ['--at', NOON, ...window, '--season', season, '--weather', 'clear', '--seconds', '4'],
      widths: [480],
    })),
  ];
}

const run = promisify(execFile);
const render = (flags, file) =>
  run(
    at('build/bin/nook-cli'),
    ['render', '--bundle', bundle, '--room', 'nook', ...flags, '--out', file],
    {
      env: { ...process.env, TZ: 'UTC' },
    },
  );

/** Runs `jobs` (functions giving promises), a few at a time, since each render is one process. */
async function inTurn(jobs, width = Math.min(4, availableParallelism())) {
  const queue = [...jobs];
  const worker = async () => {
    while (queue.length) await queue.shift()();
  };
  await Promise.all(Array.from({ length: width }, worker));
}

const scaled = (file, width) => sharp(file).resize({ width, kernel: 'nearest' });

// The pictures are drawn again only when the bundle or this script changed.
const stampFile = join(out, 'drawn-from');
const stamp = createHash('sha256')
  .update(readFileSync(join(bundle, 'manifest.json')))
  .update(readFileSync(fileURLToPath(import.meta.url)))
  .digest('hex');
const upToDate =
  existsSync(ogImage) && existsSync(stampFile) && readFileSync(stampFile, 'utf8') === stamp;
if (!upToDate) {
  mkdirSync(out, { recursive: true });
  const scratch = mkdtempSync(join(tmpdir(), 'nook-site-'));
  try {
    const preview = join(scratch, 'preview.png');
    const jobs = pictures().map(({ name, flags, widths }) => async () => {
      const raw = join(scratch, `${name}.png`);
      await render(flags, raw);
      for (const width of widths) {
        const file = widths.length > 1 ? `${name}-${width}.webp` : `${name}.webp`;
        await scaled(raw, width).webp({ lossless: true, effort: 6 }).toFile(join(out, file));
      }
    });
    // The preview: the evening room, cropped to the card's shape.
    jobs.push(async () => {
      await render(['--at', EVENING, '--size', '240x126', ...LOAFING], preview);
      await scaled(preview, 1200).jpeg({ quality: 88, mozjpeg: true }).toFile(ogImage);
    });
    await inTurn(jobs);
    writeFileSync(stampFile, stamp);
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}
copyFileSync(icon, join(out, 'icon-128.png'));
console.log(`site pictures ${upToDate ? 'up to date' : 'written'} in ${out}`);
