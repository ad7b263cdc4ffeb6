// The page's touch controls (put after brunok_host.js with --pre-js): on a touch screen the page
// shows buttons beside the picture (index.html lays them out: at the sides in landscape, below in
// portrait). Every button only types the game's keys into the same queue the keyboard types into,
// so a replay, a checksum or a shared match is the same as with a keyboard.
//
//   data-key="NAME"   the key (a key script's name: Up, Enter, PgUp ..., or a character)
//   data-repeat       held, it repeats as a held key does
//   data-tap="KEY"    a tap types KEY (the angle's or power's step of 1); held, the button types
//                     data-key and repeats it (the step of 4 degrees, or 25)
//   data-action       "type": the phone's own keyboard, for the names; "fill": the whole screen
//
// ?touch=1 shows the controls on any screen, ?touch=0 hides them on a touch screen.
(function () {
  if (typeof window === 'undefined' || typeof document === 'undefined') return;
  var H = Module.brunokHost;
  var params = new URLSearchParams(location.search);
  var wanted = params.get('touch');
  H.touch = wanted === '1' ||
    (wanted !== '0' && (navigator.maxTouchPoints > 0 || 'ontouchstart' in window));
  if (!H.touch) return;

  var EXTENDED = { Up: 72, Down: 80, Left: 75, Right: 77, Home: 71, End: 79, PgUp: 73, PgDn: 81 };
  // F2 is the names over the tanks, the page's switch and not a key of the game (brunok_host.js).
  var PLAIN = { Enter: 13, Esc: 27, Tab: 9, Space: 32, Backspace: 8, F2: 1024 };
  function code(name) {
    if (EXTENDED[name]) return 256 + EXTENDED[name];
    if (PLAIN[name]) return PLAIN[name];
    return name.charCodeAt(0);
  }

  // A held button: the key at once (or, with a tap key, nothing until it is held or let go),
  // then after the repeat's delay again and again at its interval.
  function press(button) {
    var key = code(button.dataset.key);
    var tap = button.dataset.tap ? code(button.dataset.tap) : null;
    var repeats = tap !== null || 'repeat' in button.dataset;
    var held = { timer: null, repeated: false };
    if (tap === null) H.push(key);
    if (repeats) {
      held.timer = setTimeout(function again() {
        held.repeated = true;
        H.push(key);
        held.timer = setTimeout(again, H.repeatIntervalMs || 40);
      }, H.repeatDelayMs || 500);
    }
    // A touch the browser took back (cancelled) types no tap.
    return function release(cancelled) {
      if (held.timer !== null) clearTimeout(held.timer);
      if (tap !== null && !held.repeated && !cancelled) H.push(tap);
    };
  }

  // The phone's keyboard types into a box of our own beside the picture; whatever the box gains
  // or loses (a word the keyboard completes, too) is typed as characters and Backspaces.
  var LETTERS = { 'å': 134, 'Å': 143, 'æ': 145, 'Æ': 146, 'ø': 155, 'Ø': 157 };
  function typeChange(before, after) {
    var same = 0;
    while (same < before.length && same < after.length && before[same] === after[same]) ++same;
    for (var i = same; i < before.length; ++i) H.push(8);
    for (var j = same; j < after.length; ++j) {
      var c = after.charCodeAt(j);
      if (c >= 32 && c <= 126) H.push(c);
      else if (LETTERS[after[j]]) H.push(LETTERS[after[j]]);
    }
  }

  function setUp() {
    document.body.classList.add('touch');
    var box = document.getElementById('type-box');
    var typed = '';
    if (box) {
      box.addEventListener('input', function (e) {
        typeChange(typed, box.value);
        typed = box.value;
        if (!e.isComposing) box.value = typed = '';
      });
      box.addEventListener('compositionend', function () { box.value = typed = ''; });
      box.form.addEventListener('submit', function (e) {
        e.preventDefault();
        H.push(13);
      });
    }
    Array.prototype.forEach.call(document.querySelectorAll('.touch-panel button'), function (b) {
      var releases = {};
      b.addEventListener('pointerdown', function (e) {
        e.preventDefault();
        H.startAudio();
        if (b.dataset.action === 'type') {
          if (box) box.focus();
          return;
        }
        if (b.dataset.action === 'fill') {
          H.toggleFullscreen();
          return;
        }
        if (b.setPointerCapture) b.setPointerCapture(e.pointerId);
        b.classList.add('held');
        releases[e.pointerId] = press(b);
      });
      function end(e) {
        var release = releases[e.pointerId];
        if (!release) return;
        delete releases[e.pointerId];
        if (!Object.keys(releases).length) b.classList.remove('held');
        release(e.type === 'pointercancel');
      }
      b.addEventListener('pointerup', end);
      b.addEventListener('pointercancel', end);
      b.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    });
    H.fit();
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', setUp);
  else setUp();
})();
