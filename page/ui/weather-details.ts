// What the custom-weather controls offer, and how each choice changes the weather record.
import type { CloudKind, Precip, WeatherRecord } from '../game/settings-store';

/** Name and value of each choice, in display order; labels are the texts under `group`. */
export const WIND_SPEEDS = [
  ['calm', 0],
  ['light', 2],
  ['breeze', 5],
  ['windy', 9],
  ['strong', 14],
  ['gale', 20],
] as const;
export const COVERS = [
  ['none', 0],
  ['few', 0.25],
  ['half', 0.5],
  ['most', 0.75],
  ['overcast', 1],
] as const;
export const AMOUNTS = [
  ['light', 0.3],
  ['steady', 0.6],
  ['heavy', 1],
] as const;
export const FOGS = [
  ['none', 0],
  ['haze', 0.2],
  ['mist', 0.45],
  ['fog', 0.75],
  ['dense', 1],
] as const;
export const CLOUD_KINDS: readonly CloudKind[] = ['cumulus', 'stratus', 'cirrus', 'storm'];
export const PRECIPS: readonly Precip[] = ['none', 'rain', 'snow'];

/** The amount a fall starts at when the weather had none. */
const STEADY = 0.6;

/** A copy of the record with `change` laid over it; the wind is copied field by field. */
export function changed(
  weather: WeatherRecord,
  change: Partial<Omit<WeatherRecord, 'wind'>> & { wind?: Partial<WeatherRecord['wind']> },
): WeatherRecord {
  const { wind, ...rest } = change;
  return { ...weather, ...rest, wind: { ...weather.wind, ...wind } };
}

/** Rain, snow or dry: a fall keeps its amount (or starts steady); snow settles as deep. */
export function withFall(weather: WeatherRecord, precip: Precip): WeatherRecord {
  const intensity = precip === 'none' ? 0 : weather.intensity !== 0 ? weather.intensity : STEADY;
  return changed(weather, {
    precip,
    intensity,
    snowCover: precip === 'snow' ? intensity : 0,
  });
}

export function withAmount(weather: WeatherRecord, intensity: number): WeatherRecord {
  return changed(weather, {
    intensity,
    snowCover: weather.precip === 'snow' ? intensity : 0,
  });
}
