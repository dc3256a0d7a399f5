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

interface Waiter {
  readonly after: number;
  readonly kind: string;
  readonly fields: Fields;
  readonly complete: (signal: Signal) => void;
}

/** How many entries the log keeps; older ones are dropped. */
export const SIGNAL_LOG_LIMIT = 2000;

// Fields compare as JSON text, so lists and records match by content and order, and a record
// with one more key does not match.
function matches(signal: Signal, kind: string, fields: Fields): boolean {
  if (signal.kind !== kind) return false;
  for (const name of Object.keys(fields)) {
    if (JSON.stringify(signal[name]) !== JSON.stringify(fields[name])) return false;
  }
  return true;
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
  waitFor(kind: string, fields: Fields = {}, after: number = this.#current): Promise<Signal> {
    for (const entry of this.#entries) {
      if (entry.seq > after && matches(entry.signal, kind, fields)) {
        return Promise.resolve(entry.signal);
      }
    }
    return new Promise((complete) => {
      this.#waiters.push({ after, kind, fields, complete });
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
