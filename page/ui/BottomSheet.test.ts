import './test-texts';
import { createRawSnippet, flushSync, mount, unmount } from 'svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { userEvent } from 'vitest/browser';
import { SheetState } from './bottom-sheet.svelte';
import BottomSheet from './BottomSheet.svelte';

const content = createRawSnippet(() => ({
  render: () => '<div><button type="button">First</button><input aria-label="Middle" /></div>',
}));

afterEach(() => {
  document.body.replaceChildren();
});

/** A page with the button that opened the sheet, focused, and the sheet open. */
function openSheet() {
  const opener = document.createElement('button');
  opener.textContent = 'Open';
  document.body.append(opener);
  opener.focus();
  const target = document.createElement('div');
  document.body.append(target);
  const onclose = vi.fn();
  const sheet = mount(BottomSheet, {
    target,
    props: { title: 'Lights', onclose, children: content },
  });
  flushSync();
  const dialog = target.querySelector<HTMLElement>('[role="dialog"]')!;
  const backdrop = target.querySelector<HTMLElement>('.backdrop')!;
  const grip = target.querySelector<HTMLElement>('.grip')!;
  return { opener, onclose, sheet, dialog, backdrop, grip };
}

// The leaving slide is 300 ms; a loaded machine may run that timer late, so the wait is long and
// ends as soon as the sheet has closed.
const closed = (onclose: ReturnType<typeof vi.fn>) =>
  vi.waitFor(() => expect(onclose).toHaveBeenCalledTimes(1), { timeout: 10_000 });

const pointer = (type: string, clientY: number) =>
  new PointerEvent(type, { bubbles: true, pointerId: 1, clientY, isPrimary: true });

describe('BottomSheet', () => {
  it('takes the focus, is a named modal dialog, and keeps Tab inside', async () => {
    const { dialog } = openSheet();
    expect(document.activeElement).toBe(dialog);
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(document.getElementById(dialog.getAttribute('aria-labelledby')!)?.textContent).toBe(
      'Lights',
    );
    const [first, middle, close] = [
      dialog.querySelector('.content button'),
      dialog.querySelector('input'),
      dialog.querySelector<HTMLElement>('button.close'),
    ];
    expect(close?.getAttribute('aria-label')).toBe('Close');

    // From the sheet itself, Shift+Tab goes to the last control (close comes first in the header).
    await userEvent.keyboard('{Shift>}{Tab}{/Shift}');
    expect(document.activeElement).toBe(middle);
    await userEvent.keyboard('{Tab}');
    expect(document.activeElement).toBe(close);
    await userEvent.keyboard('{Tab}');
    expect(document.activeElement).toBe(first);
    await userEvent.keyboard('{Tab}');
    expect(document.activeElement).toBe(middle);
    await userEvent.keyboard('{Tab}');
    expect(document.activeElement).toBe(close);
    await userEvent.keyboard('{Shift>}{Tab}{/Shift}');
    expect(document.activeElement).toBe(middle);
  });

  it('closes once on Escape, even pressed twice while leaving, and gives the focus back', async () => {
    const { opener, onclose, sheet, dialog } = openSheet();
    await userEvent.keyboard('{Escape}');
    expect(dialog.classList.contains('leaving')).toBe(true);
    await userEvent.keyboard('{Escape}');
    await closed(onclose);
    await new Promise((resolve) => setTimeout(resolve, 350));
    expect(onclose).toHaveBeenCalledTimes(1);
    unmount(sheet);
    expect(document.activeElement).toBe(opener);
  });

  it('leaves the focus where it went outside the sheet when removed', () => {
    const { sheet } = openSheet();
    const next = document.createElement('button');
    document.body.append(next);
    next.focus();
    unmount(sheet);
    expect(document.activeElement).toBe(next);
  });

  it('closes by its close button', async () => {
    const { onclose, dialog } = openSheet();
    await userEvent.click(dialog.querySelector('button.close')!);
    await closed(onclose);
  });

  it('ignores a backdrop press right after opening, and closes on a later one', async () => {
    // The sheet's clock is the test's: "right after" and "later" do not depend on how fast the
    // machine runs the steps between them.
    let now = 1000;
    const clock = vi.spyOn(performance, 'now').mockImplementation(() => now);
    const { onclose, backdrop, dialog } = openSheet();
    backdrop.dispatchEvent(pointer('pointerdown', 10));
    flushSync();
    expect(dialog.classList.contains('leaving')).toBe(false);
    now += 340;
    // A press on the sheet is no backdrop press.
    dialog.dispatchEvent(pointer('pointerdown', 10));
    flushSync();
    expect(dialog.classList.contains('leaving')).toBe(false);
    backdrop.dispatchEvent(pointer('pointerdown', 10));
    flushSync();
    expect(dialog.classList.contains('leaving')).toBe(true);
    clock.mockRestore();
    await closed(onclose);
  });

  it('follows a pull down, springs back from 80 px and closes past it', async () => {
    const { onclose, grip, dialog } = openSheet();
    grip.dispatchEvent(pointer('pointerdown', 100));
    grip.dispatchEvent(pointer('pointermove', 150));
    flushSync();
    expect(dialog.style.transform).toBe('translateY(50px)');
    grip.dispatchEvent(pointer('pointermove', 180));
    grip.dispatchEvent(pointer('pointerup', 180));
    flushSync();
    expect(dialog.style.transform).toBe('translateY(0px)');
    expect(dialog.classList.contains('leaving')).toBe(false);

    grip.dispatchEvent(pointer('pointerdown', 100));
    grip.dispatchEvent(pointer('pointermove', 60));
    flushSync();
    expect(dialog.style.transform).toBe('translateY(0px)');
    grip.dispatchEvent(pointer('pointermove', 181));
    grip.dispatchEvent(pointer('pointerup', 181));
    flushSync();
    expect(dialog.classList.contains('leaving')).toBe(true);
    await closed(onclose);
  });
});

describe('SheetState', () => {
  it('closes on the next turn of the event loop when less motion is asked for', async () => {
    const onclose = vi.fn();
    const state = new SheetState({ onclose, reducedMotion: () => true });
    state.close();
    expect(onclose).not.toHaveBeenCalled();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(onclose).toHaveBeenCalledTimes(1);
  });
});
