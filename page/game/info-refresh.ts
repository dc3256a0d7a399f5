// The info card's record, built from what the room view shows: its clock and calendar in the
// current locale, the temperature, and the weather's word and icon.
import type { Messages } from '../content/messages';
import type { InfoRecord } from '../ui/info-record';
import { NIGHT_STAGES, weatherWord } from '../ui/weather-word';
import type { RoomView } from './room-view';
import type { WeatherRecord } from './settings-store';

export const TIME_FORMAT: Intl.DateTimeFormatOptions = { hour: '2-digit', minute: '2-digit' };
export const DATE_FORMAT: Intl.DateTimeFormatOptions = {
  weekday: 'short',
  day: 'numeric',
  month: 'short',
};

type Shown = Pick<RoomView, 'now' | 'calendar' | 'stage' | 'weather'>;

export function infoRecord(view: Shown, messages: Messages, cat: string): InfoRecord {
  const weather = view.weather();
  const word = weatherWord(weather, NIGHT_STAGES.includes(view.stage()));
  const temperature =
    typeof weather.temperature === 'number'
      ? messages.translate('now.temperature', { value: Math.round(weather.temperature) })
      : '';
  return {
    time: messages.formatDate(view.now(), TIME_FORMAT),
    date: messages.formatDate(view.calendar(), DATE_FORMAT),
    temperature,
    weather: messages.weatherWord(word.key, word.windy),
    icon: word.icon,
    cat,
  };
}

/** The live weather as the settings keep it: the sky and the ground, without the temperature. */
export function liveSnapshot(weather: WeatherRecord): WeatherRecord {
  const { cover, clouds, precip, intensity, fog, snowCover, wind } = weather;
  return { cover, clouds, precip, intensity, fog, snowCover, wind: { ...wind } };
}

/** `next`, unless it has the same content as `previous`, which is then kept as it is. */
export function keepSame<T>(previous: T, next: T): T {
  return previous !== null && JSON.stringify(previous) === JSON.stringify(next) ? previous : next;
}
