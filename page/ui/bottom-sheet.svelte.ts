// A bottom sheet's life: opened (focus taken, keys watched), pulled, leaving, closed (focus given
// back). The component only draws what this holds.

/** How long the leaving slide runs before `close` is emitted. */
export const LEAVE_MS = 300;
/** A backdrop press this soon after opening is the opening press itself and is ignored. */
export const BACKDROP_GRACE_MS = 320;
/** A pull down by more than this closes the sheet; a shorter one springs back. */
export const PULL_CLOSE_PX = 80;

const FOCUSABLE = 'button:not([disabled]), input:not([disabled]), [href], [tabindex]';

/** The elements Tab moves between inside `root`, in document order. */
export function focusables(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (element) => element.getAttribute('tabindex') !== '-1',
  );
}

/**
 * Whether the key is Tab. WebKitGTK names Shift+Tab (X's ISO_Left_Tab) `Unidentified`, with the
 * physical key's code still `Tab`.
 */
export const isTab = (event: KeyboardEvent) =>
  event.key === 'Tab' || (event.key === 'Unidentified' && event.code === 'Tab');

export interface SheetOptions {
  onclose(): void;
  now?(): number;
  reducedMotion?(): boolean;
}

const prefersReducedMotion = () =>
  globalThis.matchMedia?.('(prefers-reduced-motion: reduce)').matches ?? false;

export class SheetState {
  leaving = $state(false);
  /** How far the sheet is pulled down, page pixels. */
  pull = $state(0);
  pulling = $state(false);

  readonly #options: SheetOptions;
  #sheet: HTMLElement | null = null;
  #openedAt = 0;
  #returnTo: HTMLElement | null = null;
  #closeTimer: ReturnType<typeof setTimeout> | undefined;
  #pullStart = 0;

  constructor(options: SheetOptions) {
    this.#options = options;
  }

  #now(): number {
    return (this.#options.now ?? performance.now.bind(performance))();
  }

  /** Takes the focus and watches the keys; returns what removes the sheet. */
  open(sheet: HTMLElement): () => void {
    this.#sheet = sheet;
    this.#openedAt = this.#now();
    const active = document.activeElement;
    this.#returnTo = active instanceof HTMLElement && active !== document.body ? active : null;
    sheet.focus({ preventScroll: true });
    const onKey = (event: KeyboardEvent) => this.key(event);
    window.addEventListener('keydown', onKey);
    return () => {
      clearTimeout(this.#closeTimer);
      window.removeEventListener('keydown', onKey);
      this.#sheet = null;
      // Back to the opener, unless the focus has moved on outside the sheet (to the tool that
      // opens the next sheet): taking it from there would hand the next sheet the wrong opener.
      const now = document.activeElement;
      if (!now || now === document.body || sheet.contains(now))
        this.#returnTo?.focus({ preventScroll: true });
    };
  }

  close(): void {
    if (this.leaving) return;
    this.leaving = true;
    const reduced = (this.#options.reducedMotion ?? prefersReducedMotion)();
    this.#closeTimer = setTimeout(() => this.#options.onclose(), reduced ? 0 : LEAVE_MS);
  }

  /** A press that began on the backdrop itself. */
  backdropPress(): void {
    if (this.#now() - this.#openedAt > BACKDROP_GRACE_MS) this.close();
  }

  grab(event: PointerEvent): void {
    if (this.leaving) return;
    try {
      (event.currentTarget as Element | null)?.setPointerCapture(event.pointerId);
    } catch {
      // A pointer that is no longer down cannot be captured; the pull still follows it.
    }
    this.#pullStart = event.clientY;
    this.pulling = true;
    this.pull = 0;
  }

  drag(event: PointerEvent): void {
    if (!this.pulling) return;
    this.pull = Math.max(0, event.clientY - this.#pullStart);
  }

  release(): void {
    if (!this.pulling) return;
    const far = this.pull > PULL_CLOSE_PX;
    this.pulling = false;
    this.pull = 0;
    // The leaving slide starts from where the sheet was held, since the pull moved it untransitioned.
    if (far) this.close();
  }

  key(event: KeyboardEvent): void {
    if (event.key === 'Escape') {
      event.preventDefault();
      this.close();
      return;
    }
    const sheet = this.#sheet;
    if (!isTab(event) || !sheet) return;
    const inside = focusables(sheet);
    const first = inside[0];
    const last = inside[inside.length - 1];
    if (!first || !last) {
      event.preventDefault();
      return;
    }
    const active = document.activeElement;
    if (event.shiftKey && (active === first || active === sheet)) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && active === last) {
      event.preventDefault();
      first.focus();
    } else if (!(active instanceof Node) || !sheet.contains(active)) {
      // Focus that wandered off (a click outside) comes back in.
      event.preventDefault();
      (event.shiftKey ? last : first).focus();
    }
  }
}
