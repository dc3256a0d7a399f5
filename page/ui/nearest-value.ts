/**
 * The candidate closest to `value`; the first of equally close ones, and `value` itself when
 * there are no candidates. Maps a continuous value onto the nearest offered choice.
 */
export function nearestValue(value: number, candidates: readonly number[]): number {
  let best = candidates[0] ?? value;
  for (const candidate of candidates) {
    if (Math.abs(candidate - value) < Math.abs(best - value)) best = candidate;
  }
  return best;
}
