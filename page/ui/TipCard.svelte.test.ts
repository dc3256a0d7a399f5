import { flushSync, mount, unmount } from 'svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import TipCard from './TipCard.svelte';

afterEach(() => document.body.replaceChildren());

describe('TipCard', () => {
  it('is a status with the text and a Got it button that dismisses', () => {
    const ondismiss = vi.fn();
    const card = mount(TipCard, {
      target: document.body,
      props: { text: 'Drag to look around the room.', gotIt: 'Got it', ondismiss },
    });
    flushSync();
    const status = document.querySelector('[role="status"]')!;
    expect(status.tagName).toBe('ASIDE');
    expect(status.textContent).toContain('Drag to look around the room.');
    const button = status.querySelector('button')!;
    expect(button.textContent).toBe('Got it');
    button.click();
    expect(ondismiss).toHaveBeenCalledOnce();
    unmount(card);
  });
});
