import type { Attachment } from 'svelte/attachments';

/** Moves the element into `target` (outside the component's own tree) while it is shown. */
export function placeInto(target: Element): Attachment<HTMLElement> {
  return (node) => {
    target.append(node);
    return () => node.remove();
  };
}
