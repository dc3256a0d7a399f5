/**
 * The page's one HTTP GET: every content fetch (carried files, the content server) goes through
 * here so that each has a time limit and the same failure texts.
 */
export async function fetchBytes(address: string, timeLimitMs: number): Promise<Uint8Array> {
  const controller = new AbortController();
  const timer = setTimeout(
    () => controller.abort(new Error(`${address}: no answer within ${timeLimitMs} ms`)),
    timeLimitMs,
  );
  try {
    const response = await fetch(address, { signal: controller.signal });
    if (!response.ok) {
      // Release the connection; the body of a failure is of no use.
      void response.body?.cancel().catch(() => {});
      throw new Error(`${address}: ${response.status}`);
    }
    // The body is read under the same time limit: a server that stalls mid-body is no better than
    // one that never answers.
    return new Uint8Array(await response.arrayBuffer());
  } finally {
    clearTimeout(timer);
  }
}
