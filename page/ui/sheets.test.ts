import './test-texts';
import { place } from './test-place';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { userEvent } from 'vitest/browser';
import type { Settings, WeatherRecord } from '../game/settings-store';
import AdvancedSheet from './AdvancedSheet.svelte';
import LightsSheet from './LightsSheet.svelte';
import SettingsSheet from './SettingsSheet.svelte';
import WeatherDetails from './WeatherDetails.svelte';
import { weatherWord } from './weather-word';
import WorldSheet from './WorldSheet.svelte';
import { messages } from '../content/messages';

afterEach(() => {
  document.body.replaceChildren();
});

const CLEAR: WeatherRecord = {
  cover: 0.1,
  clouds: 'cumulus',
  precip: 'none',
  intensity: 0,
  fog: 0,
  snowCover: 0,
  wind: { speed: 3.5, from: 90 },
};

/** The chip labels of the group named `name`, and which of them is selected. */
function group(root: HTMLElement, name: string) {
  const found = root.querySelector<HTMLElement>(`[aria-label="${name}"]`);
  if (!found) return null;
  const chips = [...found.querySelectorAll<HTMLElement>('button')];
  return {
    labels: chips.map((chip) => chip.textContent?.trim()),
    selected: chips.filter((chip) => chip.classList.contains('on')).map((c) => c.textContent),
    chip: (label: string) => chips.find((chip) => chip.textContent?.trim() === label)!,
  };
}

describe('weather word', () => {
  const word = (change: Partial<WeatherRecord>, night = false) => {
    const found = weatherWord({ ...CLEAR, ...change }, night);
    return [messages.weatherWord(found.key, found.windy), found.icon];
  };

  it.each([
    [
      { precip: 'rain', clouds: 'storm', wind: { speed: 12, from: 0 } },
      false,
      'Storm, windy',
      'rain',
    ],
    [{ cover: 0.1 }, true, 'Clear', 'moon'],
    [{ cover: 0.1 }, false, 'Clear', 'sun'],
    [{ cover: 0.3 }, true, 'Partly cloudy', 'moon'],
    [{ fog: 0.5, cover: 0.8 }, false, 'Overcast', 'cloud'],
    [{ fog: 0.51 }, false, 'Foggy', 'cloud'],
    [{ cover: 0.79 }, false, 'Cloudy', 'cloud'],
    [{ wind: { speed: 10, from: 0 } }, false, 'Clear', 'sun'],
    [{ wind: { speed: 10.5, from: 0 } }, false, 'Clear, windy', 'sun'],
    [{ precip: 'snow', intensity: 0.39 }, false, 'Light snow', 'snow'],
    [{ precip: 'snow', intensity: 0.8 }, false, 'Snow', 'snow'],
    [{ precip: 'rain', intensity: 0.81 }, false, 'Heavy rain', 'rain'],
  ] as const)('%j at night %s is %s with the %s icon', (change, night, text, icon) => {
    expect(word(change as Partial<WeatherRecord>, night)).toEqual([text, icon]);
  });
});

describe('WeatherDetails', () => {
  it('shows the nearest choices, and each pick reports the whole changed record', async () => {
    const oncustom = vi.fn();
    const root = place(WeatherDetails, { weather: CLEAR, oncustom });
    // 3.5 lies as near to 2 as to 5: the earlier choice wins.
    expect(group(root, 'Wind')?.selected).toEqual(['Light']);
    expect(group(root, 'Clouds')?.selected).toEqual(['None']);
    expect(group(root, 'Amount')).toBeNull();

    await userEvent.click(group(root, 'Wind')!.chip('Gale'));
    await userEvent.click(root.querySelector<HTMLElement>('[aria-label="Wind from"] button')!);
    await userEvent.click(group(root, 'Rain or snow')!.chip('Snow'));
    await userEvent.click(group(root, 'Fog')!.chip('Mist'));
    expect(oncustom.mock.calls.map(([weather]) => weather)).toEqual([
      { ...CLEAR, wind: { speed: 20, from: 90 } },
      { ...CLEAR, wind: { speed: 3.5, from: 315 } },
      { ...CLEAR, precip: 'snow', intensity: 0.6, snowCover: 0.6 },
      { ...CLEAR, fog: 0.45 },
    ]);
  });

  it('keeps a fall’s amount, and going dry clears it', async () => {
    const oncustom = vi.fn();
    const raining = { ...CLEAR, precip: 'rain' as const, intensity: 0.9 };
    const root = place(WeatherDetails, { weather: raining, oncustom });
    expect(group(root, 'Amount')?.selected).toEqual(['Heavy']);
    await userEvent.click(group(root, 'Rain or snow')!.chip('Snow'));
    await userEvent.click(group(root, 'Amount')!.chip('Light'));
    await userEvent.click(group(root, 'Rain or snow')!.chip('Dry'));
    expect(oncustom.mock.calls.map(([weather]) => weather)).toEqual([
      { ...raining, precip: 'snow', intensity: 0.9, snowCover: 0.9 },
      { ...raining, intensity: 0.3, snowCover: 0 },
      { ...raining, precip: 'none', intensity: 0, snowCover: 0 },
    ]);
  });
});

const SETTINGS: Settings = {
  lights: {},
  switches: {},
  time: 'sunset',
  season: 'now',
  weather: 'custom',
  custom: CLEAR,
  music: 0,
  fov: null,
  turn: 1,
  smooth: 0.1,
  centred: false,
};

describe('WorldSheet', () => {
  it('offers times, seasons and presets with their labels, and reports picks', async () => {
    const events = { ontime: vi.fn(), onseason: vi.fn(), onpreset: vi.fn(), onclose: vi.fn() };
    const root = place(WorldSheet, {
      settings: SETTINGS,
      seasons: ['summer', 'turning', 'monsoon'],
      seasonLabels: { monsoon: { 'en-US': 'Rains' } },
      presets: { clear: CLEAR, drizzle: CLEAR },
      presetLabels: {},
      ...events,
    });
    expect(group(root, 'Time of day')?.selected).toEqual(['Sunset']);
    expect(group(root, 'Season')).toMatchObject({
      labels: ['Now', 'Summer', 'Early autumn', 'Rains'],
      selected: ['Now'],
    });
    // While the weather is custom no preset is selected.
    expect(group(root, 'Weather')).toMatchObject({
      labels: ['Live', 'Clear', 'drizzle'],
      selected: [],
    });
    await userEvent.click(group(root, 'Time of day')!.chip('Night'));
    await userEvent.click(group(root, 'Season')!.chip('Rains'));
    await userEvent.click(group(root, 'Weather')!.chip('Live'));
    expect([
      events.ontime.mock.calls,
      events.onseason.mock.calls,
      events.onpreset.mock.calls,
    ]).toEqual([[['night']], [['monsoon']], [['live']]]);
  });
});

describe('LightsSheet', () => {
  it('lists a switch per light under its label, its text or its id', async () => {
    const ontoggle = vi.fn();
    const root = place(LightsSheet, {
      ids: ['desk', 'strip', 'ceiling'],
      lights: { desk: true },
      labels: { ceiling: 'Paper lantern' },
      ontoggle,
      onclose: () => {},
    });
    const switches = [...root.querySelectorAll<HTMLElement>('[role="switch"]')];
    expect(switches.map((s) => [s.textContent?.trim(), s.getAttribute('aria-checked')])).toEqual([
      ['Desk lamp', 'true'],
      ['strip', 'false'],
      ['Paper lantern', 'false'],
    ]);
    await userEvent.click(switches[1]!);
    expect(ontoggle).toHaveBeenCalledWith('strip');
  });
});

describe('AdvancedSheet', () => {
  const props = (routines: string[]) => ({
    routines,
    weather: CLEAR,
    optics: { fov: null, turn: 1, smooth: 0.1, centred: false } as const,
    defaultFov: 74.6,
    onpick: vi.fn(),
    oncustom: vi.fn(),
    onoptics: vi.fn(),
    onreset: vi.fn(),
    onclose: vi.fn(),
  });

  it('without routines has only the weather and settings sections', () => {
    const root = place(AdvancedSheet, props([]));
    expect([...root.querySelectorAll('h3')].map((h) => h.textContent)).toEqual([
      'Weather',
      'Settings',
    ]);
  });

  it('asks for routines, and reports optics choices and reset', async () => {
    const events = props(['sleep', 'zoomies']);
    const root = place(AdvancedSheet, events);
    const cat = group(root, 'Cat')!;
    expect(cat).toMatchObject({ labels: ['Sleep', 'zoomies'], selected: [] });
    await userEvent.click(cat.chip('Sleep'));
    expect(events.onpick).toHaveBeenCalledWith('sleep');

    const angles = group(root, 'View angle')!;
    expect(angles).toMatchObject({
      labels: ['Narrow 60°', 'Medium 70°', 'Standard 75°', 'Wide 90°'],
      selected: ['Standard 75°'],
    });
    await userEvent.click(angles.chip('Wide 90°'));
    await userEvent.click(angles.chip('Standard 75°'));
    await userEvent.click(group(root, 'Turn speed')!.chip('+2×'));
    await userEvent.click(group(root, 'Turn smoothing')!.chip('Soft'));
    await userEvent.click(root.querySelector<HTMLElement>('[role="switch"]')!);
    expect(events.onoptics.mock.calls).toEqual([
      [{ fov: 90 }],
      [{ fov: null }],
      [{ turn: 2 }],
      [{ smooth: 0.25 }],
      [{ centred: true }],
    ]);
    await userEvent.click(root.querySelector<HTMLElement>('button.reset')!);
    expect(events.onreset).toHaveBeenCalledTimes(1);
  });
});

describe('SettingsSheet', () => {
  const props = (music: number, rate: boolean, shared: 'copied' | 'failed' | null) => ({
    music,
    rate,
    shared,
    onmusic: vi.fn(),
    oncommit: vi.fn(),
    ontips: vi.fn(),
    onrate: vi.fn(),
    onshare: vi.fn(),
    onpage: vi.fn(),
    onclose: vi.fn(),
  });
  const buttons = (root: HTMLElement) =>
    [...root.querySelectorAll<HTMLElement>('.content button')].map((b) => b.textContent?.trim());

  it('shows the volume, the actions there are, and the share note', () => {
    const silent = place(SettingsSheet, props(0, false, null));
    expect(silent.querySelector('input')?.getAttribute('aria-valuetext')).toBe('Off');
    expect(buttons(silent)).toEqual([
      'How it works',
      'Share Mossmellow',
      'Support',
      'Privacy',
      'Terms',
    ]);
    expect(silent.querySelector('.note')?.textContent).toBe('');

    const loud = place(SettingsSheet, props(0.42, true, 'copied'));
    expect(loud.querySelector('input')?.getAttribute('aria-valuetext')).toBe('42%');
    expect(buttons(loud)).toContain('Rate Mossmellow');
    expect(loud.querySelector('.note')?.textContent).toBe('Link copied');
  });

  it('reports the slider as volume, and each action', async () => {
    const events = props(0.5, true, null);
    const root = place(SettingsSheet, events);
    root.querySelector<HTMLInputElement>('input')!.focus();
    await userEvent.keyboard('{ArrowLeft}');
    expect(events.onmusic).toHaveBeenLastCalledWith(0.49);
    expect(events.oncommit).toHaveBeenLastCalledWith(0.49);
    const press = (label: string) =>
      userEvent.click(
        [...root.querySelectorAll<HTMLElement>('button')].find(
          (b) => b.textContent?.trim() === label,
        )!,
      );
    await press('How it works');
    await press('Rate Mossmellow');
    await press('Share Mossmellow');
    await press('Terms');
    expect([events.ontips, events.onrate, events.onshare].map((f) => f.mock.calls.length)).toEqual([
      1, 1, 1,
    ]);
    expect(events.onpage).toHaveBeenCalledWith('terms');
    expect(root.querySelector('nav')?.getAttribute('aria-label')).toBe('About');
  });
});
