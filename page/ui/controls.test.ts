import './test-texts';
import { place } from './test-place';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { userEvent } from 'vitest/browser';
import ChipGroup from './ChipGroup.svelte';
import CompassPicker from './CompassPicker.svelte';
import { nearestValue } from './nearest-value';
import PixelIcon from './PixelIcon.svelte';
import RangeSlider from './RangeSlider.svelte';
import ToggleSwitch from './ToggleSwitch.svelte';

afterEach(() => {
  document.body.replaceChildren();
});

const OPTIONS = [
  { value: 1, label: 'One' },
  { value: '1', label: 'Text one' },
  { value: 2, label: 'Two' },
];

describe('ChipGroup', () => {
  it('is a named radio group whose selected chip matches by value and type', async () => {
    const onpick = vi.fn();
    const root = place(ChipGroup, { label: 'Count', options: OPTIONS, selected: 1, onpick });
    const group = root.querySelector('[role="radiogroup"]')!;
    expect(group.getAttribute('aria-label')).toBe('Count');
    const chips = [...root.querySelectorAll<HTMLElement>('[role="radio"]')];
    expect(chips.map((chip) => chip.getAttribute('aria-checked'))).toEqual([
      'true',
      'false',
      'false',
    ]);
    expect(chips.map((chip) => chip.classList.contains('on'))).toEqual([true, false, false]);

    await userEvent.click(chips[2]!);
    chips[1]!.focus();
    await userEvent.keyboard('{Enter}');
    await userEvent.keyboard(' ');
    expect(onpick.mock.calls).toEqual([[2], ['1'], ['1']]);
    // The parent decides the selection.
    expect(chips[0]!.getAttribute('aria-checked')).toBe('true');
  });

  it('in actions mode is a plain group of buttons; bare drops the visible label', () => {
    const root = place(ChipGroup, {
      label: 'Cat',
      bare: true,
      actions: true,
      options: OPTIONS,
      onpick: () => {},
    });
    expect(root.querySelector('[role="group"]')?.getAttribute('aria-label')).toBe('Cat');
    expect(root.querySelector('[role="radio"], [aria-checked]')).toBeNull();
    expect(root.querySelector('.label')).toBeNull();
  });
});

describe('ToggleSwitch', () => {
  it('is a switch with its state that reports presses by pointer and keyboard', async () => {
    const ontoggle = vi.fn();
    const root = place(ToggleSwitch, { label: 'Desk lamp', on: true, ontoggle });
    const button = root.querySelector<HTMLElement>('[role="switch"]')!;
    expect(button.getAttribute('aria-checked')).toBe('true');
    expect(button.textContent?.trim()).toBe('Desk lamp');
    await userEvent.click(button);
    button.focus();
    await userEvent.keyboard(' ');
    await userEvent.keyboard('{Enter}');
    expect(ontoggle).toHaveBeenCalledTimes(3);
  });
});

describe('RangeSlider', () => {
  it('reports every movement as input and the release as change', async () => {
    const oninput = vi.fn();
    const onchange = vi.fn();
    const root = place(RangeSlider, {
      label: 'Music',
      min: 0,
      max: 100,
      step: 1,
      value: 50,
      text: '50%',
      oninput,
      onchange,
    });
    const input = root.querySelector<HTMLInputElement>('input[type="range"]')!;
    expect(input.getAttribute('aria-valuetext')).toBe('50%');
    expect(root.querySelector('.value')?.textContent).toBe('50%');
    input.focus();
    await userEvent.keyboard('{ArrowRight}');
    expect(oninput).toHaveBeenLastCalledWith(51);
    expect(onchange).toHaveBeenLastCalledWith(51);
    // A pointer press moves the value to where it pressed, and its release is the change.
    await userEvent.click(input);
    expect(oninput).toHaveBeenCalledTimes(2);
    expect(oninput.mock.lastCall![0]).not.toBe(51);
    expect(onchange.mock.lastCall).toEqual(oninput.mock.lastCall);
  });
});

describe('CompassPicker', () => {
  it.each([
    [350, 'N', 180],
    [200, 'S', 360],
    [337.5, 'NW', 495],
    [22.5, 'N', 180],
    [-45, 'NW', 495],
  ])('from %d selects %s with the arrow turned %d degrees', (from, point, turn) => {
    const root = place(CompassPicker, { label: 'Wind from', from, onpick: () => {} });
    const checked = [...root.querySelectorAll('[role="radio"][aria-checked="true"]')];
    expect(checked.map((cell) => cell.textContent)).toEqual([point]);
    const arrow = root.querySelector<HTMLElement>('.arrow')!;
    expect(arrow.getAttribute('aria-hidden')).toBe('true');
    // The arrow points where the wind blows to.
    expect(arrow.style.transform).toBe(`rotate(${turn}deg)`);
  });

  it('picks the bearing of the pressed point', async () => {
    const onpick = vi.fn();
    const root = place(CompassPicker, { label: 'Wind from', from: 0, onpick });
    const cells = [...root.querySelectorAll<HTMLElement>('[role="radio"]')];
    expect(cells.map((cell) => cell.textContent)).toEqual([
      'NW',
      'N',
      'NE',
      'W',
      'E',
      'SW',
      'S',
      'SE',
    ]);
    await userEvent.click(cells[2]!);
    await userEvent.click(cells[5]!);
    expect(onpick.mock.calls).toEqual([[45], [225]]);
  });
});

describe('nearestValue', () => {
  it.each([
    [3, [0, 2, 5, 9, 14, 20], 2],
    [3.5, [0, 2, 5], 2],
    [7, [], 7],
  ])('%d among %j is %d', (value, candidates, nearest) => {
    expect(nearestValue(value, candidates)).toBe(nearest);
  });
});

describe('PixelIcon', () => {
  it('draws one crisp unit square per filled cell, and nothing for an unknown name', () => {
    const root = place(PixelIcon, { name: 'close' });
    const svg = root.querySelector('svg')!;
    expect(svg.getAttribute('viewBox')).toBe('0 0 12 12');
    expect(svg.getAttribute('aria-hidden')).toBe('true');
    expect(root.querySelector('path')!.getAttribute('d')!.match(/M/g)).toHaveLength(52);
    const unknown = place(PixelIcon, { name: 'teapot' }).querySelector('svg')!;
    expect(unknown.getBoundingClientRect().width).toBe(0);
    expect(unknown.querySelector('path')).toBeNull();
  });
});
