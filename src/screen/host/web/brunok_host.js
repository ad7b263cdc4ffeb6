// The page's side of the browser host (put before the program's JavaScript with --pre-js):
// the canvas, the keyboard, game pads, the clock's waits, the speaker, and the settings kept in
// the browser's own storage. web_host.cpp calls it through Module.brunokHost; the touch controls
// are touch_controls.js.
//
// URL parameters:
//   ?virtualclock=1  a clock that every wait moves on at once, as the headless host's: a match runs
//                    in moments and the same keys reach the same moment every time; the keys typed
//                    are given to the game as a key script gives them (one at a time, when the game
//                    reads or tests the keyboard). No sound.
//   &seed=N          where that clock starts (0 to 4294967295, as BRUNOK_SEED), so Randomize draws
//                    the same numbers as a headless run with BRUNOK_SEED=N.
//   ?fresh=1         start from the default settings, forgetting the ones saved in this browser.
//   ?replay=URL      play back the replay file at URL (relative to the page) as brunok --replay
//                    FILE does; ?replay=dropped plays the file last dropped on the page.
//   &check=1         check it instead (brunok --replay FILE --check): no picture, the result
//                    line ("replay matches: ..." or where it differs) printed and shown.
//   ?join=HOST:PORT  join the match hosted there (brunok --join HOST:PORT): the page's connect()
//                    is a WebSocket to ws://HOST:PORT/ with the binary subprotocol, which the
//                    host's port takes beside native machines. A page joins and never hosts.
//   &name=NAME       this machine's name in the lobby (BRUNOK_NET_NAME; "Guest" without it).
//                    The lobby's lines are shown on the page.
//   ?room=CODE       join the room of that code on a match server (brunok --room CODE), at
//   &server=HOST:PORT  that address, or by default the page's own host (wss:// on an https page).
//                    The network screen's C and R make and join rooms from the page too.
var Module = typeof Module !== 'undefined' ? Module : {};

(function () {
  var params = new URLSearchParams(typeof location !== 'undefined' ? location.search : '');
  var seedText = params.get('seed') || '';
  var seed = /^[0-9]{1,10}$/.test(seedText) ? Number(seedText) : 0;
  if (seed > 4294967295) seed = 0;

  var H = {
    virtualClock: params.get('virtualclock') === '1',
    seed: seed,
    queue: [],          // typed keystrokes (code, +256 for an extended key) and script tokens (text)
    held: false,        // the test holds the queue back while it types a whole script
    wakeUp: null,       // ends the game's wait when something is typed
    gameWaiting: false, // the game waits for a key
    canvas: null,
    ctx: null,
    image: null,
    imageKey: '',
    width: 0,
    height: 0,
    presents: 0,
    firstPresentMs: 0,
    lastPresentMs: 0,
    audio: null,
    gain: null,
    osc: null,
    audioOffset: null, // audio time (s) = game time (ms) / 1000 + audioOffset
    syncs: 0,          // settings written to the browser's storage
    syncing: false,
    syncAgain: false,
    pace: null,        // the pacing since the last resetPacing (see H.paced)
    resumedMs: 0,      // when the game last came back from yielding to the browser
    padsSeen: false,   // a game pad has made itself known (browsers show none before)
  };
  Module.brunokHost = H;

  // A replay to play or check: the program is started with --replay and the file, which is
  // fetched (or taken from the page's session storage, where a dropped file waits) before main.
  var replaySource = params.get('replay');
  var replayPath = null;
  if (replaySource) {
    var replayName = replaySource === 'dropped'
      ? (sessionStorageGet('brunok-dropped-name') || 'dropped.bgr')
      : replaySource.split('/').pop().split('?')[0] || 'replay.bgr';
    replayPath = '/replay-in/' + replayName.replace(/[^A-Za-z0-9._-]/g, '_');
    Module.arguments = ['--replay', replayPath].concat(params.get('check') === '1' ? ['--check'] : []);
  }
  function sessionStorageGet(key) {
    try { return window.sessionStorage.getItem(key); } catch (e) { return null; }
  }

  // Joining a match: the program's arguments, and the name through its environment.
  var joinAddress = params.get('join');
  var joinName = params.get('name');
  if (joinAddress && !replaySource) {
    H.joining = joinAddress;
    Module.arguments = ['--join', joinAddress];
    // Emscripten's sockets are WebSockets: ws://HOST:PORT/, subprotocol binary.
    Module.websocket = { url: 'ws://', subprotocol: 'binary' };
    if (typeof document !== 'undefined' && document.body) document.body.classList.add('joining');
    if (joinName) {
      Module.preRun = Module.preRun || [];
      Module.preRun.push(function () { ENV.BRUNOK_NET_NAME = joinName; });
    }
  }

  // Rooms on a match server: the page's sockets are WebSockets of the page's own kind (wss:// on
  // an https page), the room's link is this page's address, and its server by default this host.
  var roomCode = params.get('room');
  var secure = typeof location !== 'undefined' && location.protocol === 'https:';
  var defaultServer = typeof location !== 'undefined' && location.hostname
    ? location.hostname + ':' + (location.port || (secure ? '443' : '80')) : '';
  var roomServer = params.get('server') || defaultServer;
  if (!joinAddress && !replaySource) {
    Module.websocket = { url: secure ? 'wss://' : 'ws://', subprotocol: 'binary' };
    Module.preRun = Module.preRun || [];
    Module.preRun.push(function () {
      if (typeof location !== 'undefined') ENV.BRUNOK_NET_PAGE = location.origin + location.pathname;
      if (roomServer) ENV.BRUNOK_NET_SERVER = roomServer;
      if (joinName) ENV.BRUNOK_NET_NAME = joinName;
    });
    if (roomCode && /^[A-Za-z -]{12,16}$/.test(roomCode)) {
      H.joining = roomCode;
      Module.arguments = ['--room', roomCode].concat(roomServer ? ['--server', roomServer] : []);
      if (typeof document !== 'undefined' && document.body) document.body.classList.add('joining');
    }
  }

  // A message to ourselves is a turn of the event loop without setTimeout's 4 ms clamp.
  var channel = typeof MessageChannel !== 'undefined' ? new MessageChannel() : null;
  var turnCallbacks = [];
  if (channel) {
    channel.port1.onmessage = function () {
      var callbacks = turnCallbacks;
      turnCallbacks = [];
      callbacks.forEach(function (f) { f(); });
    };
  }

  // The game clock as the host keeps it (under the virtual clock: where the last wait began).
  H.gameNowMs = function () {
    return H.virtualClock ? H.waitStartedMs : performance.now() - H.epochMs;
  };

  H.inputWaiting = function () { return !H.held && H.queue.length > 0; };

  H.nextInput = function (textPtr, size) {
    if (!H.inputWaiting()) return -1;
    var item = H.queue.shift();
    if (typeof item === 'number') return item;
    stringToUTF8(item, textPtr, size);
    return 512;
  };

  // The game pads of the standard layout, read when the game asks (a pad sends no events of its
  // buttons): for each, its index, the buttons held (bit n for button n), the sticks' four axes
  // and the two triggers, scaled to 32767, into 8 ints at ptr. web_host.cpp's PadKeys types them.
  H.readPads = function (ptr, max) {
    if (!H.padsSeen || !navigator.getGamepads) return 0;
    var pads = navigator.getGamepads();
    var n = 0;
    for (var i = 0; i < pads.length && n < max; ++i) {
      var p = pads[i];
      if (!p || !p.connected || p.mapping !== 'standard') continue;
      var at = (ptr >> 2) + 8 * n++;
      var held = 0;
      for (var b = 0; b < p.buttons.length && b < 31; ++b) if (p.buttons[b].pressed) held |= 1 << b;
      HEAP32[at] = p.index;
      HEAP32[at + 1] = held;
      for (var a = 0; a < 4; ++a) HEAP32[at + 2 + a] = Math.round(Math.max(-1, Math.min(1, p.axes[a] || 0)) * 32767);
      for (var t = 0; t < 2; ++t) {
        var trigger = p.buttons[6 + t];
        HEAP32[at + 6 + t] = Math.round((trigger ? trigger.value : 0) * 32767);
      }
    }
    return n;
  };

  H.push = function (item) {
    H.queue.push(item);
    if (!H.held && H.wakeUp) H.wakeUp();
  };

  // The pacing on the page's clock: the game time the Delays asked for (the steps between their
  // deadlines), the real time that passed across them, the sleeps that took, the longest and the
  // last step, how often the game fell behind and started its deadlines afresh, and the longest
  // stretch the game ran without yielding to the browser (that long no frame could be painted nor
  // key heard) over the yields.
  H.resetPacing = function () {
    H.pace = { requestedMs: 0, elapsedMs: 0, sleeps: 0, longestStepMs: 0, lastStepMs: 0,
               restarts: 0, longestBlockMs: 0, yields: 0 };
  };
  H.resetPacing();
  H.paced = function (stepMs, elapsedMs, restart) {
    var p = H.pace;
    if (restart) p.restarts++;
    p.requestedMs += stepMs;
    p.elapsedMs += elapsedMs;
    p.sleeps++;
    p.longestStepMs = Math.max(p.longestStepMs, stepMs);
    p.lastStepMs = stepMs;
  };

  H.wait = function (timeoutMs, wakeOnInput, wakeUp) {
    var done = false;
    var timer = null;
    var started = performance.now();
    if (H.resumedMs) H.pace.longestBlockMs = Math.max(H.pace.longestBlockMs, started - H.resumedMs);
    H.pace.yields++;
    function finish() {
      if (done) return;
      done = true;
      if (H.wakeUp === finish) H.wakeUp = null;
      if (timer !== null) clearTimeout(timer);
      H.resumedMs = performance.now();
      wakeUp();
    }
    if (wakeOnInput) {
      if (H.inputWaiting()) return finish();
      H.wakeUp = finish;
    }
    if (timeoutMs === 0) {
      if (channel) {
        turnCallbacks.push(finish);
        channel.port2.postMessage(0);
      } else {
        timer = setTimeout(finish, 0);
      }
    } else if (timeoutMs > 0) {
      timer = setTimeout(finish, timeoutMs);
    }
  };

  // The picture: the canvas has the mode's size; CSS scales it crisply to the page.
  H.open = function (width, height) {
    H.canvas = H.canvas || document.getElementById('screen');
    if (!H.canvas) return;
    H.ctx = H.ctx || H.canvas.getContext('2d', { alpha: false });
    if (H.canvas.width !== width || H.canvas.height !== height) {
      H.canvas.width = width;
      H.canvas.height = height;
    }
    H.width = width;
    H.height = height;
    H.image = null;
    H.fit();
  };

  H.close = function () { H.image = null; };

  H.present = function (ptr, width, x, y, w, h) {
    if (!H.ctx) return;
    var key = ptr + ':' + width + ':' + H.height;
    // A view of the program's memory; made anew when the memory grows or the picture moves.
    if (!H.image || H.imageKey !== key || H.image.data.buffer !== HEAPU8.buffer) {
      H.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, ptr, width * H.height * 4),
                              width, H.height);
      H.imageKey = key;
    }
    H.ctx.putImageData(H.image, 0, 0, x, y, w, h);
    H.lastPresentMs = performance.now();
    if (H.presents++ === 0) H.firstPresentMs = H.lastPresentMs;
  };

  // The largest whole scale of the mode that fits the room; when that leaves much of the room
  // empty (less than three quarters of what fits), the picture fills the room as far as its
  // shape allows. Either way it is centred (letterboxed) and its pixels stay square and sharp.
  H.fit = function () {
    if (!H.canvas || !H.width) return;
    var room = H.canvas.parentElement;
    var roomW = room.clientWidth, roomH = room.clientHeight;
    if (roomW <= 0 || roomH <= 0) return;
    var ratio = window.devicePixelRatio || 1;
    var devW = roomW * ratio, devH = roomH * ratio;
    var whole = Math.floor(Math.min(devW / H.width, devH / H.height));
    var fitH = Math.min(devH, devW * H.height / H.width);
    var w, h;
    if (whole >= 1 && 4 * whole * H.height >= 3 * fitH) {
      w = H.width * whole / ratio;
      h = H.height * whole / ratio;
    } else {
      w = fitH * H.width / H.height / ratio;
      h = fitH / ratio;
    }
    H.canvas.style.width = w + 'px';
    H.canvas.style.height = h + 'px';
  };

  // The keys, mapped as the window's host maps them.
  var NAVIGATION = { ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77,
                     Home: 71, End: 79, PageUp: 73, PageDown: 81 };
  var LETTERS = { 'å': 134, 'Å': 143, 'æ': 145, 'Æ': 146, 'ø': 155, 'Ø': 157 };
  H.mapKey = function (e) {
    switch (e.key) {
      case 'Enter': return e.altKey ? 'fullscreen' : 13;
      case 'Escape': return 27;
      case 'Tab': return 9;
      case 'Backspace': return 8;
      case 'F2': return 1024;  // the overlay's switch, as in the window
    }
    if (NAVIGATION[e.key]) return 256 + NAVIGATION[e.key];
    // Shortcuts of the browser stay the browser's (AltGr, which some systems report as Ctrl+Alt,
    // still types its letters).
    if ((e.ctrlKey && !e.altKey) || e.metaKey) return null;
    var k = e.key;
    if (k.length === 1) {
      var c = k.charCodeAt(0);
      if (c >= 32 && c <= 126) return c;
    }
    return LETTERS[k] || null;
  };

  // With touch controls the whole page fills the screen (the controls with the picture) and stays
  // in landscape where the browser lets a page say so.
  H.toggleFullscreen = function () {
    var box = H.touch ? document.documentElement : document.getElementById('screen-box');
    if (!box) return;
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (box.requestFullscreen) {
      box.requestFullscreen().then(function () {
        // In full screen Esc is the game's; holding it leaves full screen.
        if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']);
        if (H.touch && screen.orientation && screen.orientation.lock)
          screen.orientation.lock('landscape').catch(function () {});
      }, function () {});
    }
  };

  // Browsers let a page make sound only after the player has pressed something.
  H.startAudio = function () {
    if (H.audio || H.virtualClock) return;
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      H.audio = new Context();
      H.gain = H.audio.createGain();
      H.gain.gain.value = 0.08;
      H.gain.connect(H.audio.destination);
    } catch (e) {
      H.audio = null;
    }
  };

  // A change of frequency at game time atMs: the sounding square wave stops there and the new one
  // starts there. Game time maps to audio time with a steady latency, set again whenever a tone
  // would start in the past (only ever at the start of a tone, so no tone is cut short).
  H.tone = function (atMs, hz, nowMs) {
    var ctx = H.audio;
    if (!ctx) return;
    if (ctx.state === 'suspended') ctx.resume();
    var t = H.audioOffset === null ? -1 : atMs / 1000 + H.audioOffset;
    if (t < ctx.currentTime) {
      if (!H.osc || H.audioOffset === null) {
        H.audioOffset = ctx.currentTime + 0.03 - Math.min(atMs, nowMs) / 1000;
        t = atMs / 1000 + H.audioOffset;
      }
      t = Math.max(t, ctx.currentTime);
    }
    if (H.osc) {
      H.osc.stop(t);
      H.osc = null;
    }
    if (hz > 0) {
      var osc = ctx.createOscillator();
      osc.type = 'square';
      osc.frequency.value = hz;
      osc.connect(H.gain);
      osc.start(t);
      H.osc = osc;
    }
  };

  if (typeof window !== 'undefined') {
    window.addEventListener('keydown', function (e) {
      H.startAudio();
      var key = H.mapKey(e);
      if (key === null) return;
      e.preventDefault();
      if (key === 'fullscreen') {
        if (!e.repeat) H.toggleFullscreen();
        return;
      }
      if (key === 1024 && e.repeat) return;
      H.push(key);
    });
    window.addEventListener('pointerdown', H.startAudio);
    // The first press of a pad's button makes it known; the waiting game then asks it.
    window.addEventListener('gamepadconnected', function () {
      H.padsSeen = true;
      if (!H.held && H.wakeUp) H.wakeUp();
    });
    window.addEventListener('resize', H.fit);
    document.addEventListener('fullscreenchange', function () {
      if (!document.fullscreenElement && navigator.keyboard && navigator.keyboard.unlock)
        navigator.keyboard.unlock();
      H.fit();
    });
  }

  // The settings: brunok.cfg lives in the browser's storage (IndexedDB), mounted at /settings; the
  // game folder /game holds the packed data and a link to it, so the game reads and writes
  // brunok.cfg in its own folder as ever. A save writes a new file and renames it over the old
  // one; each rename there is written through to the storage.
  H.saveSettings = function () {
    if (H.syncing) {
      H.syncAgain = true;
      return;
    }
    H.syncing = true;
    FS.syncfs(false, function (err) {
      H.syncing = false;
      if (err) console.warn('brunok: the settings could not be stored: ' + err);
      else H.syncs++;
      if (H.syncAgain) {
        H.syncAgain = false;
        H.saveSettings();
      }
    });
  };

  Module.preRun = Module.preRun || [];
  if (replayPath) {
    Module.preRun.push(function () {
      FS.mkdir('/replay-in');
      addRunDependency('brunok-replay');
      var done = function (bytes) {
        if (bytes) FS.writeFile(replayPath, bytes);  // missing: the game says it cannot be read
        removeRunDependency('brunok-replay');
      };
      if (replaySource === 'dropped') {
        var text = sessionStorageGet('brunok-dropped');
        done(text === null ? null : Uint8Array.from(atob(text), function (c) { return c.charCodeAt(0); }));
      } else {
        fetch(replaySource).then(function (r) { return r.ok ? r.arrayBuffer() : null; })
          .then(function (b) { done(b && new Uint8Array(b)); }, function () { done(null); });
      }
    });
  }
  Module.preRun.push(function () {
    FS.mkdir('/settings');
    FS.mount(IDBFS, {}, '/settings');
    addRunDependency('brunok-settings');
    FS.syncfs(true, function (err) {
      if (err) console.warn('brunok: the stored settings could not be read: ' + err);
      removeRunDependency('brunok-settings');
    });
  });

  Module.onRuntimeInitialized = function () {
    H.mainStartedMs = performance.now();
    var cfg = '/settings/brunok.cfg';
    if (params.get('fresh') === '1' && FS.analyzePath(cfg).exists) FS.unlink(cfg);
    // The first run starts from the default settings.
    if (!FS.analyzePath(cfg).exists) FS.writeFile(cfg, FS.readFile('/defaults/brunok.cfg'));
    FS.symlink(cfg, '/game/brunok.cfg');
    FS.chdir('/game');
    var rename = FS.rename;
    FS.rename = function (from, to) {
      var result = rename.apply(this, arguments);
      if (FS.lookupPath(to).path.indexOf('/settings/') === 0) H.saveSettings();
      return result;
    };
  };

  // When the program ends (Quit) the page says so. Emscripten also calls this when main first
  // yields to the browser (its stack unwound to sleep, the program asleep, not ended): that call
  // is passed over.
  Module.quit = function (status, toThrow) {
    if (typeof Asyncify !== 'undefined' && Asyncify.currData) throw toThrow;
    H.ended = true;
    H.endedMs = performance.now();
    H.exitStatus = status;
    if (Module.onGameEnd) Module.onGameEnd(status);
    throw toThrow;
  };

  // Replays. The game records every match in /game/replays as on Linux (in the page's memory:
  // gone with the page). brunokReplay.newest() is the newest one ({name, bytes}, or null);
  // download(bytes, name) offers bytes as a file; play(bytes, name) plays a replay file back: the
  // page is loaded again with ?replay=dropped, the file waiting in the session's storage.
  Module.brunokReplay = Module.brunokReplay || {
    newest: function () {
      var last = '/game/replays/last.bgr';
      try {
        var name = 'last.bgr';
        try { name = FS.readlink(last).split('/').pop(); } catch (e) { /* a copy, not a link */ }
        return { name: name, bytes: FS.readFile(last) };
      } catch (e) {
        return null;
      }
    },
    download: function (bytes, name) {
      var link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      link.download = name || 'brunok.bgr';
      link.click();
      setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
    },
    play: function (bytes, name) {
      var text = '';
      for (var i = 0; i < bytes.length; i += 8192)
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      try {
        window.sessionStorage.setItem('brunok-dropped', btoa(text));
        window.sessionStorage.setItem('brunok-dropped-name', name || 'dropped.bgr');
      } catch (e) {
        return false;  // too large for the session's storage
      }
      location.search = '?replay=dropped';
      return true;
    },
  };

  // For the browser tests: hold the typed keys back while a whole script is typed, add key script
  // tokens (shot:FILE, state:FILE, wait:MS) between them, and see whether the game waits.
  Module.brunokTest = {
    hold: function () { H.held = true; },
    release: function () {
      H.held = false;
      if (H.queue.length && H.wakeUp) H.wakeUp();
    },
    script: function (text) { H.push(String(text)); },
    waiting: function () { return H.gameWaiting && !H.inputWaiting(); },
    pending: function () { return H.queue.length; },
    // The pacing since the last resetPacing (or the start): see H.resetPacing.
    pacing: function () { return Object.assign({}, H.pace); },
    resetPacing: function () { H.resetPacing(); },
  };
})();
