// The download menus are disclosure elements; one is open at a time, and a click anywhere
// outside an open menu closes it. An open menu's list is kept inside the screen: shifted
// sideways when its menu sits near an edge (a phone is narrower than the list), and scrolled
// into view only up or down, so the page never widens or pans.

/** The least gap between an open list and the screen's edges, CSS pixels. */
export const MENU_EDGE_PX = 8;

/** Shifts `list` sideways so that it lies inside the page's width, `MENU_EDGE_PX` from both edges. */
function placeInside(list: HTMLElement, doc: Document): void {
  list.style.setProperty('--menu-shift', '0px');
  const width = doc.documentElement.clientWidth;
  const { left, right } = list.getBoundingClientRect();
  let shift = 0;
  if (right > width - MENU_EDGE_PX) shift = width - MENU_EDGE_PX - right;
  if (left + shift < MENU_EDGE_PX) shift = MENU_EDGE_PX - left;
  list.style.setProperty('--menu-shift', `${shift}px`);
}

/** Scrolls the page up or down just enough to show `list` above the consent banner, if any. */
function revealVertically(list: HTMLElement, doc: Document): void {
  const view = doc.defaultView;
  if (!view) return;
  const banner = parseFloat(doc.documentElement.style.getPropertyValue('--consent-space')) || 0;
  const { top, bottom } = list.getBoundingClientRect();
  const visibleBottom = view.innerHeight - banner - MENU_EDGE_PX;
  if (bottom > visibleBottom)
    view.scrollBy({ top: Math.min(bottom - visibleBottom, top - MENU_EDGE_PX) });
  else if (top < MENU_EDGE_PX) view.scrollBy({ top: top - MENU_EDGE_PX });
}

export function installMenus(doc: Document): void {
  const menus = [...doc.querySelectorAll<HTMLDetailsElement>('details.menu')];
  const listOf = (menu: HTMLDetailsElement) => menu.querySelector('ul');
  for (const menu of menus) {
    menu.addEventListener('toggle', () => {
      menu.classList.toggle('open', menu.open);
      if (!menu.open) return;
      const list = listOf(menu);
      if (list) {
        placeInside(list, doc);
        revealVertically(list, doc);
      }
      for (const other of menus) if (other !== menu) other.open = false;
    });
  }
  doc.addEventListener('click', (event) => {
    for (const menu of menus) {
      if (menu.open && !menu.contains(event.target as Node)) menu.open = false;
    }
  });
  doc.defaultView?.addEventListener('resize', () => {
    for (const menu of menus) {
      const list = listOf(menu);
      if (menu.open && list) placeInside(list, doc);
    }
  });
}
