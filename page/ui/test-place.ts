// Mounts a component for a test into a fresh element of the page.
import { flushSync, mount } from 'svelte';

export function place(component: Parameters<typeof mount>[0], props: object): HTMLElement {
  const target = document.createElement('div');
  document.body.append(target);
  mount(component, { target, props });
  flushSync();
  return target;
}
