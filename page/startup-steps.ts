// The start-up's steps as they happen, for the line the page prints at its first frame: each
// step's time since navigation, so a slow start shows which step held it up.
const steps: Array<[string, number]> = [];

/** Notes that a step of the start-up ended now; a step that ends again is noted again. */
export function markStep(name: string, at: number = performance.now()): void {
  steps.push([name, at]);
}

/** "start-up: core instantiated 52.1 ms, platform 53.0 ms, …" */
export function stepsLine(): string {
  return `start-up: ${steps.map(([name, at]) => `${name} ${at.toFixed(1)} ms`).join(', ')}`;
}
