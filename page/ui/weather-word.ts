// The word and icon the info card gives a weather.
import type { WeatherRecord } from '../game/settings-store';
import type { IconName } from './icons';

/** Wind speeds (m/s) above this make the word say windy. */
export const WINDY_SPEED = 10;
const FOGGY = 0.5;
const LIGHT_BELOW = 0.4;
const HEAVY_ABOVE = 0.8;
const CLEAR_BELOW = 0.2;
const PARTLY_BELOW = 0.5;
const CLOUDY_BELOW = 0.8;

/** The day stages that show the moon for a clear sky. */
export const NIGHT_STAGES: readonly string[] = ['night', 'dusk', 'dawn'];

export interface WeatherWord {
  /** The message key of the word. */
  key: string;
  icon: IconName;
  windy: boolean;
}

type Sky = Pick<WeatherRecord, 'cover' | 'clouds' | 'precip' | 'intensity' | 'fog'> & {
  wind: { speed: number };
};

function amount(intensity: number): 'light' | 'steady' | 'heavy' {
  if (intensity < LIGHT_BELOW) return 'light';
  if (intensity > HEAVY_ABOVE) return 'heavy';
  return 'steady';
}

export function weatherWord(weather: Sky, night: boolean): WeatherWord {
  const clear: IconName = night ? 'moon' : 'sun';
  const windy = weather.wind.speed > WINDY_SPEED;
  const word = (key: string, icon: IconName): WeatherWord => ({ key, icon, windy });
  if (weather.precip === 'snow') return word(`now.snow.${amount(weather.intensity)}`, 'snow');
  if (weather.precip === 'rain') {
    if (weather.clouds === 'storm') return word('now.storm', 'rain');
    return word(`now.rain.${amount(weather.intensity)}`, 'rain');
  }
  if (weather.fog > FOGGY) return word('now.foggy', 'cloud');
  if (weather.cover < CLEAR_BELOW) return word('now.clear', clear);
  if (weather.cover < PARTLY_BELOW) return word('now.partly', clear);
  if (weather.cover < CLOUDY_BELOW) return word('now.cloudy', 'cloud');
  return word('now.overcast', 'cloud');
}
