// Runs in JavaScriptCore's shell (jsc -m): a fresh instance of the reader module per run reads
// every text once, as a start-up does, and the digests are held against the first run's. One
// line per run in the form tools/bench/cold_starts.mjs summarises; faults go to standard error.
//   jsc -m runs.mjs -- <label> <reader.mjs> <runs> <file.json> ...
globalThis.window = globalThis;
globalThis.document = {};
globalThis.console = { log: printErr, warn: printErr, error: printErr, info: printErr };
const [label, modulePath, runsText, ...paths] = globalThis.arguments;
const { default: createReader } = await import(modulePath);
const wasm = readFile(modulePath.replace(/\.mjs$/, '.wasm'), 'binary');
const texts = paths.map((path) => readFile(path, 'binary'));

let expected = null;
for (let run = 1; run <= Number(runsText); run += 1) {
  let outcome = 'ok';
  try {
    const reader = await createReader({ wasmBinary: wasm, locateFile: (file) => file });
    const digests = texts
      .map((bytes) => {
        const at = reader._malloc(bytes.length);
        reader.HEAPU8.set(bytes, at);
        const value = reader._reader_digest(at, bytes.length) >>> 0;
        reader._free(at);
        return value;
      })
      .join(',');
    expected ??= digests;
    if (digests !== expected) {
      outcome = 'verdict';
      printErr(`${label} run ${run}: digests ${digests}, the first run's ${expected}`);
    }
  } catch (error) {
    outcome = error instanceof WebAssembly.RuntimeError ? 'trap' : 'verdict';
    printErr(
      `${label} run ${run}: ${error} at ${String(error?.stack ?? '')
        .split('\n')
        .slice(0, 6)
        .join(' < ')}`,
    );
  }
  print(
    `outcome=${outcome} traps=${outcome === 'trap' ? 1 : 0} verdicts=${outcome === 'verdict' ? 1 : 0} late=0 label=${label} round=${run}`,
  );
}
