// The compass picker's points and which of them a bearing selects.
import { nearestValue } from './nearest-value';

export type CompassPoint = 'n' | 'ne' | 'e' | 'se' | 's' | 'sw' | 'w' | 'nw';

/** The 3 × 3 grid, row by row; null is the centre, which shows the arrow. */
export const COMPASS_GRID: readonly ({ point: CompassPoint; bearing: number } | null)[] = [
  { point: 'nw', bearing: 315 },
  { point: 'n', bearing: 0 },
  { point: 'ne', bearing: 45 },
  { point: 'w', bearing: 270 },
  null,
  { point: 'e', bearing: 90 },
  { point: 'sw', bearing: 225 },
  { point: 's', bearing: 180 },
  { point: 'se', bearing: 135 },
];

// Every bearing with its turn past 360 too, so that bearings just under 360 find north; in the
// grid's reading order, which decides a bearing exactly between two points.
const CANDIDATES = [315, 675, 0, 360, 45, 405, 270, 630, 90, 450, 225, 585, 180, 540, 135, 495];

const mod360 = (degrees: number) => ((degrees % 360) + 360) % 360;

/** The bearing of the point that `from` (degrees) selects. */
export function compassBearing(from: number): number {
  return mod360(nearestValue(mod360(from), CANDIDATES));
}
