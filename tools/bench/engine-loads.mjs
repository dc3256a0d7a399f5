// The core alone in JavaScriptCore's shell (jsc -m), no page around it: each run instantiates a
// fresh core from the file, checks the carried manifest, loads every bundle file through the
// BundleLoader and compares the bundle's summary with the first run's. One line per run, in the
// form tools/bench/cold_starts.mjs summarises; what went wrong goes to standard error.
//   jsc -m engine-loads.mjs -- <label> <nook-core.mjs> <bundle dir> <runs>
globalThis.window = globalThis;
globalThis.document = {};
globalThis.console = { log: printErr, warn: printErr, error: printErr, info: printErr };
const [label, modulePath, bundleDir, runsText] = globalThis.arguments;
const runs = Number(runsText);
const { default: createNookCore } = await import(modulePath);
const wasm = readFile(modulePath.replace(/\.mjs$/, '.wasm'), 'binary');
const manifestText = readFile(`${bundleDir}/manifest.json`);
const files = new Map();
const fileBytes = (sha256) => {
  if (!files.has(sha256)) files.set(sha256, readFile(`${bundleDir}/${sha256}`, 'binary'));
  return files.get(sha256);
};

async function loadOnce() {
  const core = await createNookCore({ wasmBinary: wasm, locateFile: (file) => file });
  const loader = new core.BundleLoader(core.checkRecord('manifest', manifestText));
  try {
    while (!loader.done()) {
      JSON.parse(loader.pending()).forEach((request, i) =>
        loader.provide(i, fileBytes(request.sha256)),
      );
      loader.advance();
    }
    const bundle = loader.take();
    const summary = bundle.summary();
    bundle.delete();
    return summary;
  } finally {
    loader.delete();
  }
}

let expected = null;
for (let run = 1; run <= runs; run += 1) {
  let outcome = 'ok';
  try {
    const summary = await loadOnce();
    expected ??= summary;
    if (summary !== expected) {
      outcome = 'verdict';
      printErr(`${label} run ${run}: the summary differs: ${summary}`);
    }
  } catch (error) {
    outcome = error instanceof WebAssembly.RuntimeError ? 'trap' : 'verdict';
    const where = String(error?.stack ?? '')
      .split('\n')
      .slice(0, 8)
      .join(' < ');
    printErr(`${label} run ${run}: ${error?.file ?? ''} ${error?.message ?? error} at ${where}`);
  }
  print(
    `outcome=${outcome} traps=${outcome === 'trap' ? 1 : 0} verdicts=${outcome === 'verdict' ? 1 : 0} late=0 label=${label} round=${run}`,
  );
}
