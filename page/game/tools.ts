// The tool bar's buttons: two groups, each button shown and enabled by the screen's state.
import type { Messages } from '../content/messages';
import type { IconName } from '../ui/icons';
import type { SheetName } from './screen.svelte';

export interface Tool {
  /** The sheet the button toggles, or `home`. */
  id: SheetName | 'home';
  icon: IconName;
  label: string;
  disabled?: boolean;
}

export interface ToolState {
  /** Whether the current room has lights. */
  lights: boolean;
  floating: boolean;
  automation: boolean;
  atHome: boolean;
}

export function toolGroups(state: ToolState, messages: Messages): Tool[][] {
  const tool = (id: Tool['id'], icon: IconName, key: string, disabled = false): Tool => ({
    id,
    icon,
    label: messages.translate(key),
    disabled,
  });
  const first: Tool[] = [];
  if (state.lights) first.push(tool('lights', 'bulb', 'ui.lights'));
  // Only the floating layout lacks room for the info card, so only it has an info sheet.
  if (state.floating) first.push(tool('info', 'info', 'ui.info'));
  if (state.automation) first.push(tool('advanced', 'wand', 'ui.advanced'));
  const second = [
    tool('home', 'home', 'ui.home', state.atHome),
    tool('world', 'sun', 'ui.world'),
    tool('settings', 'sliders', 'ui.settings'),
  ];
  return [first, second];
}
