// The view controls' choices: view angle, turn speed and turn smoothing.
import type { Settings } from '../game/settings-store';

/** The view angle's chip values: `default` stands for the room's own angle (a null `fov`). */
export type FovChoice = Exclude<Settings['fov'], null> | 'default';

export const FOVS: readonly { name: string; fov: FovChoice }[] = [
  { name: 'narrow', fov: 60 },
  { name: 'medium', fov: 70 },
  { name: 'standard', fov: 'default' },
  { name: 'wide', fov: 90 },
];

export const TURNS: readonly { name: string; turn: Settings['turn'] }[] = [
  { name: 'slowest', turn: 0.5 },
  { name: 'slow', turn: 0.67 },
  { name: 'follow', turn: 1 },
  { name: 'fast', turn: 1.5 },
  { name: 'fastest', turn: 2 },
];

export const SMOOTHINGS: readonly { name: string; smooth: Settings['smooth'] }[] = [
  { name: 'off', smooth: 0 },
  { name: 'light', smooth: 0.1 },
  { name: 'soft', smooth: 0.25 },
];

export type OpticsSettings = Pick<Settings, 'fov' | 'turn' | 'smooth' | 'centred'>;
