// The download menus are disclosure elements; one is open at a time, and a click anywhere
// outside an open menu closes it.

export function installMenus(doc: Document): void {
  const menus = [...doc.querySelectorAll<HTMLDetailsElement>('details.menu')];
  for (const menu of menus) {
    menu.addEventListener('toggle', () => {
      menu.classList.toggle('open', menu.open);
      if (!menu.open) return;
      menu.querySelector('ul')?.scrollIntoView({ block: 'nearest' });
      for (const other of menus) if (other !== menu) other.open = false;
    });
  }
  doc.addEventListener('click', (event) => {
    for (const menu of menus) {
      if (menu.open && !menu.contains(event.target as Node)) menu.open = false;
    }
  });
}
