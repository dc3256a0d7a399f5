// What the desktop shell puts on the page: a flag that says the page runs inside it, and the
// command channel. Commands are `plugin:<service>|<command>` with a JSON argument record; the
// answer is the command's JSON result, or a rejection carrying the shell's error text.

export type Invoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

export interface NativeShell {
  invoke: Invoke;
  /** Registers for an application event, where the shell has any (touch platforms). */
  listen?: (event: string, handler: () => void) => Promise<unknown>;
}

// Spelled as the shell's injected script spells them.
export const SHELL_FLAG = '__NOOK_SHELL__';
export const SHELL_API = '__NOOK_SHELL_API__';

type ShellGlobal = Record<string, unknown>;

export function inNativeShell(global: object = globalThis): boolean {
  return (global as ShellGlobal)[SHELL_FLAG] === true;
}

/** The shell's command channel; throws when the page is not in the shell. */
export function nativeShell(global: object = globalThis): NativeShell {
  const api = (global as ShellGlobal)[SHELL_API] as Partial<NativeShell> | undefined;
  if (typeof api?.invoke !== 'function') throw new Error('the native shell has no command channel');
  return { invoke: api.invoke, listen: typeof api.listen === 'function' ? api.listen : undefined };
}
