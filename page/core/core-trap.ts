/**
 * Whether an error is the core's WebAssembly trapping. A trap stops the core in the middle of
 * whatever it was doing, so nothing more that instance says can be trusted: the page loads a
 * fresh instance rather than judge content or go on with the broken one.
 */
export function isCoreTrap(error: unknown): boolean {
  return error instanceof WebAssembly.RuntimeError;
}
