// The boot watchdog: a classic script of its own, so that it runs even when the game script
// never does (a failed download, a script error before mounting). After 30 s with the boot
// overlay still up and nothing mounted on #app, it offers to reload the page.
(function () {
  var WAIT_MS = 30000;

  setTimeout(function () {
    var overlay = document.querySelector('[data-boot]');
    var app = document.getElementById('app');
    if (!overlay || (app && app.firstElementChild)) return;
    overlay.classList.add('boot-failed');
    var button = document.createElement('button');
    button.type = 'button';
    button.className = 'boot-reload';
    button.textContent = 'Reload';
    button.addEventListener('click', function () {
      location.reload();
    });
    overlay.appendChild(button);
  }, WAIT_MS);
})();
