// The keyboard of a radio group: the group is one Tab stop (its chosen radio, or the first while
// none is chosen), and the arrow keys move to the next or previous radio, round at the ends, and
// choose it; Home and End go to the first and the last.
import type { Attachment } from 'svelte/attachments';

/** The radio the key moves to from `index` among `count`, or null for a key that moves none. */
export function radioStep(key: string, index: number, count: number): number | null {
  if (count === 0) return null;
  switch (key) {
    case 'ArrowRight':
    case 'ArrowDown':
      return (index + 1) % count;
    case 'ArrowLeft':
    case 'ArrowUp':
      return (index - 1 + count) % count;
    case 'Home':
      return 0;
    case 'End':
      return count - 1;
    default:
      return null;
  }
}

/** The tab index of radio `index` when `chosen` is the index of the chosen one (−1 for none). */
export const radioTabIndex = (index: number, chosen: number) =>
  index === Math.max(0, chosen) ? 0 : -1;

/**
 * Watches the arrow keys on a group of radios (its elements of role radio, in document order):
 * `choose(index)` picks that radio's value, and the focus moves to it.
 */
export function radioKeys(choose: (index: number) => void): Attachment<HTMLElement> {
  return (group) => {
    const onKey = (event: KeyboardEvent) => {
      const radios = [...group.querySelectorAll<HTMLElement>('[role="radio"]')];
      const index = radios.indexOf(event.target as HTMLElement);
      if (index < 0 || event.altKey || event.ctrlKey || event.metaKey) return;
      const next = radioStep(event.key, index, radios.length);
      if (next === null) return;
      event.preventDefault();
      choose(next);
      radios[next]!.focus();
    };
    group.addEventListener('keydown', onKey);
    return () => group.removeEventListener('keydown', onKey);
  };
}
