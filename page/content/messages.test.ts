import { describe, expect, it } from 'vitest';
import { type MessageTree, Messages, preferredLanguages } from './messages';

const english: MessageTree = {
  ui: { lights: 'Lights', percent: '{value}%' },
  cat: {
    line: '{doing} {where}',
    doing: { sleep: 'Napping', loaf: 'Loafing' },
    where: { sleep: 'in its basket' },
  },
  now: { windy: '{weather}, windy', rain: { heavy: 'Heavy rain' } },
  season: { 'late-autumn': 'Late autumn' },
  light: { desk: 'Desk lamp' },
  only: { english: 'Only in English' },
};
const german: MessageTree = {
  ui: { lights: 'Lampen' },
  cat: { doing: { sleep: 'Schläft' }, where: {} },
};

function library(locale = 'de-DE') {
  const m = new Messages();
  m.install({ 'en-US': english, 'de-DE': german }, locale);
  return m;
}

describe('preferredLanguages', () => {
  it('reads the preferred list, or the single tag when the list is empty', () => {
    expect(preferredLanguages({ languages: ['de-AT', 'en'], language: 'de-AT' })).toEqual([
      'de-AT',
      'en',
    ]);
    expect(preferredLanguages({ languages: [], language: 'fr-FR' })).toEqual(['fr-FR']);
  });
});

describe('Messages', () => {
  it('has only the built-in start-up texts before content, in en-US', () => {
    const m = new Messages();
    expect(m.locale).toBe('en-US');
    expect(m.translate('status.failed')).toBe('The game could not start.');
    expect(m.translate('status.retry')).toBe('Try again');
    expect(m.translate('ui.lights')).toBe('ui.lights');
  });

  it('lays a file over the built-in texts by top-level group', () => {
    const m = new Messages();
    m.install({ 'en-US': { ...english, status: { failed: 'Nope' } } }, 'en-US');
    expect(m.translate('status.failed')).toBe('Nope');
    // The file's status group replaced the built-in one as a whole.
    expect(m.exists('status.retry')).toBe(false);
    m.install({ 'en-US': english }, 'en-US');
    expect(m.translate('status.retry')).toBe('Try again');
    // A later start without locale files keeps nothing of the earlier one.
    m.install({}, 'en-US');
    expect(m.exists('ui.lights')).toBe(false);
    expect(m.exists('status.failed')).toBe(true);
  });

  it('translates in the current locale, else in English, else gives the key', () => {
    const m = library();
    expect(m.locale).toBe('de-DE');
    expect(m.translate('ui.lights')).toBe('Lampen');
    expect(m.translate('only.english')).toBe('Only in English');
    expect(m.translate('season.late-autumn')).toBe('Late autumn');
    // A group is not a message.
    expect(m.translate('cat.doing')).toBe('cat.doing');
    expect(m.exists('cat.doing')).toBe(false);
    expect(m.translate('cat.doing.sleep.more')).toBe('cat.doing.sleep.more');
    expect(m.translate('toString')).toBe('toString');
  });

  it('fills named placeholders and leaves the ones it was not given', () => {
    const m = library('en-US');
    expect(m.translate('ui.percent', { value: 40 })).toBe('40%');
    expect(m.translate('cat.line', { doing: 'Napping' })).toBe('Napping {where}');
    expect(m.translate('ui.percent', { value: '{where}' })).toBe('{where}%');
  });

  it('finds the first existing key and falls back where none exists', () => {
    const m = library();
    expect(m.firstExisting(['cat.doing.jump', 'cat.doing.loaf', 'cat.doing.sleep'])).toBe(
      'cat.doing.loaf',
    );
    expect(m.firstExisting(['cat.doing'])).toBeNull();
    expect(m.translateOr('light.desk', 'desk')).toBe('Desk lamp');
    expect(m.translateOr('light.porch', 'porch')).toBe('porch');
  });

  it('localises content texts and labels', () => {
    const m = library();
    expect(m.localise('Plain')).toBe('Plain');
    expect(m.localise({ 'en-US': 'Lamp', 'de-DE': 'Lampe' })).toBe('Lampe');
    expect(m.localise({ 'en-US': 'Lamp', 'fr-FR': 'Lampe' })).toBe('Lamp');
    expect(m.localise({ 'fr-FR': 'Lampe' })).toBe('');
    expect(m.label({ 'en-US': 'Reading lamp' }, 'light.desk', 'desk')).toBe('Reading lamp');
    expect(m.label(undefined, 'light.desk', 'desk')).toBe('Desk lamp');
    expect(m.label(null, 'light.porch', 'porch')).toBe('porch');
  });

  it('builds weather words and the cat line from the keys that exist', () => {
    const m = library('en-US');
    expect(m.weatherWord('now.rain.heavy', false)).toBe('Heavy rain');
    expect(m.weatherWord('now.rain.heavy', true)).toBe('Heavy rain, windy');
    expect(
      m.catLine(['cat.doing.jump', 'cat.doing.sleep'], ['cat.where.desk', 'cat.where.sleep']),
    ).toBe('Napping in its basket');
    expect(m.catLine(['cat.doing.loaf'], ['cat.where.desk'])).toBe('Loafing');
    expect(m.catLine(['cat.doing.jump'], ['cat.where.sleep'])).toBe('');
    // Under German the doing text is German and the where text falls back to English.
    expect(library().catLine(['cat.doing.sleep'], ['cat.where.sleep'])).toBe(
      'Schläft in its basket',
    );
  });

  it('formats dates with the current locale', () => {
    const when = Date.UTC(2024, 4, 1, 15, 30);
    const options: Intl.DateTimeFormatOptions = { month: 'long', timeZone: 'UTC' };
    expect(library().formatDate(when, options)).toBe('Mai');
    expect(library('en-US').formatDate(when, options)).toBe('May');
  });
});
