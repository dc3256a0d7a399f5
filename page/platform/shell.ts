// What the desktop shell puts on the page before any page script runs: a flag that says the page
// runs inside it, and the command channel. Commands are `plugin:<service>|<command>` with a JSON
// argument record; the answer is the command's JSON result, or a rejection with the shell's
// error text.

export type Invoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

export const SHELL_FLAG = '__ORRIN_NATIVE__';
export const SHELL_INVOKE = '__ORRIN_INVOKE__';

type ShellGlobal = Record<string, unknown>;

export function inNativeShell(global: object = globalThis): boolean {
  return (global as ShellGlobal)[SHELL_FLAG] === true;
}

/** The shell's command channel; throws when the page is not in the shell. */
export function shellInvoke(global: object = globalThis): Invoke {
  const invoke = (global as ShellGlobal)[SHELL_INVOKE];
  if (typeof invoke !== 'function') throw new Error('the native shell has no command channel');
  return invoke as Invoke;
}
