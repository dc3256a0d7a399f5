// runs.mjs under Node (V8) instead of JavaScriptCore's shell, for the same module and texts:
// the shell's few globals made from Node's.
import { readFileSync } from 'node:fs';

const [, , ...args] = process.argv;
globalThis.arguments = args;
globalThis.readFile = (path, mode) =>
  mode === 'binary' ? new Uint8Array(readFileSync(path)) : readFileSync(path, 'utf8');
globalThis.print = (...parts) => process.stdout.write(`${parts.join(' ')}\n`);
globalThis.printErr = (...parts) => process.stderr.write(`${parts.join(' ')}\n`);
await import('./runs.mjs');
