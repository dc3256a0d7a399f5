// The signal log: a numbered record of everything noteworthy (boot phases, the first frame, a
// settled turn, a walk that arrived, a lamp switched, a saved game written, ...). The boot, the
// tips, room scripts and automation wait on it; the core reports into it through `sink`.

import { reportError } from './error-report';

/** A signal: a `kind` and that kind's fields. */
export interface Signal {
  readonly kind: string;
  readonly [field: string]: unknown;
}

export interface LogEntry {
  readonly seq: number;
  readonly signal: Signal;
}

/** A settled turn of the view, in degrees; the yaw is not wrapped. */
export interface OrbitSignal extends Signal {
  readonly kind: 'orbit';
  readonly yaw: number;
  readonly pitch: number;
}

type Fields = Readonly<Record<string, unknown>>;

/** A wait's fields as [name, JSON text] pairs, made once when the wait starts. */
type FieldTexts = readonly (readonly [string, string | undefined])[];

interface Waiter {
  readonly after: number;
  readonly kind: string;
  readonly fields: FieldTexts;
  readonly complete: (signal: Signal) => void;
}

/** How many entries the log keeps; older ones are dropped. */
export const SIGNAL_LOG_LIMIT = 2000;

// Fields compare as JSON text, so lists and records match by content and order, and a record
// with one more key does not match.
function matches(signal: Signal, kind: string, fields: FieldTexts): boolean {
  if (signal.kind !== kind) return false;
  for (const [name, text] of fields) {
    let field: string | undefined;
    try {
      field = JSON.stringify(signal[name]);
    } catch {
      return false; // a field with no JSON text (a cycle, a big integer): logging cannot fail
    }
    if (field !== text) return false;
  }
  return true;
}

// The fields of a wait, checked when it starts so that a wait the log could not test is refused
// at once rather than failing a later log() and every waiter behind it. No fields (null or
// undefined, as automation may pass) match every signal of the kind.
function fieldTexts(fields: unknown): FieldTexts {
  if (fields === null || fields === undefined) return [];
  if (typeof fields !== 'object' || Array.isArray(fields)) {
    throw new Error(
      `the fields of a wait are a record, not ${JSON.stringify(fields) ?? typeof fields}`,
    );
  }
  return Object.keys(fields).map((name) => {
    const value = (fields as Fields)[name];
    try {
      return [name, JSON.stringify(value)] as const;
    } catch {
      throw new Error(`the field ${name} of a wait has no JSON text`);
    }
  });
}

function isSignal(value: unknown): value is Signal {
  return (
    typeof value === 'object' &&
    value !== null &&
    !Array.isArray(value) &&
    typeof (value as { kind?: unknown }).kind === 'string'
  );
}

export class SignalLog {
  #entries: LogEntry[] = [];
  #current = 0;
  #waiters: Waiter[] = [];

  /** The number of the last signal logged; 0 before the first. */
  get current(): number {
    return this.#current;
  }

  /**
   * Logs a signal under the next number and completes, in the order they were registered, the
   * waits it fulfils. Returns the signal's number.
   */
  log(signal: Signal): number {
    const seq = ++this.#current;
    this.#entries.push({ seq, signal });
    if (this.#entries.length > SIGNAL_LOG_LIMIT) this.#entries.shift();

    const waiting = this.#waiters;
    this.#waiters = [];
    for (const waiter of waiting) {
      if (waiter.after < seq && matches(signal, waiter.kind, waiter.fields)) {
        waiter.complete(signal);
      } else {
        this.#waiters.push(waiter);
      }
    }
    return seq;
  }

  /**
   * Takes a signal from the core as JSON text. A malformed one is reported and dropped: the core
   * must not be failed by its own report, and logging never fails.
   */
  readonly sink = (json: string): void => {
    let signal: unknown;
    try {
      signal = JSON.parse(json);
    } catch {
      signal = undefined;
    }
    if (isSignal(signal)) this.log(signal);
    else reportError('logging a signal', new Error(`not a signal: ${json.slice(0, 200)}`));
  };

  /** The entries numbered after `n` that the log still holds, oldest first. */
  since(n: number): LogEntry[] {
    return this.#entries.filter((entry) => entry.seq > n);
  }

  /**
   * The first signal after `after` of `kind` whose `fields` match: at once when the log holds
   * one, else when one is logged. Never times out and is never cancelled; a caller that needs a
   * time limit adds its own.
   */
  waitFor(
    kind: string,
    fields: Fields | null = {},
    after: number = this.#current,
  ): Promise<Signal> {
    let texts: FieldTexts;
    try {
      texts = fieldTexts(fields);
    } catch (error) {
      return Promise.reject(error as Error);
    }
    for (const entry of this.#entries) {
      if (entry.seq > after && matches(entry.signal, kind, texts)) {
        return Promise.resolve(entry.signal);
      }
    }
    return new Promise((complete) => {
      this.#waiters.push({ after, kind, fields: texts, complete });
    });
  }

  /** The newest `orbit` signal the log holds. */
  lastOrbit(): OrbitSignal | undefined {
    for (let i = this.#entries.length - 1; i >= 0; i--) {
      const { signal } = this.#entries[i]!;
      if (signal.kind === 'orbit') return signal as OrbitSignal;
    }
    return undefined;
  }
}
