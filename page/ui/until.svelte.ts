/**
 * Resolves once `condition` holds: at once when it does, else at the first reactive change that
 * makes it hold. `condition` must read the state it depends on, so that the change is seen.
 */
export function until(condition: () => boolean): Promise<void> {
  return new Promise((resolve) => {
    const stop = $effect.root(() => {
      $effect(() => {
        if (!condition()) return;
        resolve();
        // Stopped after this run finishes: an effect may not tear down its own root mid-run.
        queueMicrotask(() => stop());
      });
    });
  });
}
