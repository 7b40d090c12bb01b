// The browser's platform layer, the part that must be JavaScript (linked with --js-library):
// the page around the canvas and the sound output. The page (web/index.html) may define
// window.pplPage to show states, status lines, messages and the music hint; without it the
// state still goes to <html data-state>.
mergeInto(LibraryManager.library, {
  $pplPageCall: function (method, args) {
    var page = typeof window !== 'undefined' ? window.pplPage : undefined;
    if (page && typeof page[method] === 'function') {
      page[method].apply(page, args);
      return true;
    }
    return false;
  },

  ppl_page_set_state__deps: ['$pplPageCall'],
  ppl_page_set_state: function (state) {
    var text = UTF8ToString(state);
    if (!pplPageCall('setState', [text])) document.documentElement.dataset.state = text;
  },

  ppl_page_set_status__deps: ['$pplPageCall'],
  ppl_page_set_status: function (text) {
    pplPageCall('setStatus', [UTF8ToString(text)]);
  },

  // Saved files kept in localStorage, as base64, under 'ppl-file:' and their path in the
  // page's file system.
  ppl_files_keep__deps: ['$FS'],
  ppl_files_keep: function (path) {
    try {
      var full = FS.lookupPath(UTF8ToString(path)).path;
      var bytes = FS.readFile(full), text = '';
      for (var i = 0; i < bytes.length; i += 32768) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
      localStorage.setItem('ppl-file:' + full, btoa(text));
      return 1;
    } catch (e) {
      err('cannot keep ' + UTF8ToString(path) + ' in the browser\'s storage: ' + e);
      return 0;
    }
  },

  ppl_files_restore__deps: ['$FS'],
  ppl_files_restore: function () {
    var storage;
    try {
      storage = localStorage;
    } catch (e) {
      return;  // turned off: nothing was kept
    }
    for (var i = 0; i < storage.length; ++i) {
      var key = storage.key(i);
      if (!key || key.indexOf('ppl-file:') !== 0) continue;
      try {
        var text = atob(storage.getItem(key)), bytes = new Uint8Array(text.length);
        for (var j = 0; j < text.length; ++j) bytes[j] = text.charCodeAt(j);
        FS.writeFile(key.substring('ppl-file:'.length), bytes);
      } catch (e) {
        err('cannot restore ' + key + ' from the browser\'s storage: ' + e);
      }
    }
  },

  ppl_files_hand_over__deps: ['$FS'],
  ppl_files_hand_over: function (path) {
    var name = UTF8ToString(path);
    try {
      var bytes = FS.readFile(name);
      var url = URL.createObjectURL(new Blob([bytes], { type: /\.png$/i.test(name) ? 'image/png' : 'application/octet-stream' }));
      var link = document.createElement('a');
      link.href = url;
      link.download = name.replace(/^.*\//, '');
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
    } catch (e) {
      err('cannot hand ' + name + ' over: ' + e);
    }
  },

  ppl_page_show_message__deps: ['$pplPageCall'],
  ppl_page_show_message: function (caption, text) {
    var c = UTF8ToString(caption), t = UTF8ToString(text);
    if (!pplPageCall('showMessage', [c, t])) err(c + ': ' + t);
  },

  // One output for the page: a ScriptProcessorNode on the main thread, which asks the
  // program for samples (ppl_audio_render) as the sound card needs them. The browser keeps a
  // new context suspended until the person clicks or presses a key; the page says so while
  // music waits, and a hidden page is silent.
  $pplAudio: {
    context: null,
    node: null,
    playing: false,
    frames: 0,
    peak: 0,
    listening: false,
    stats: function () {
      var a = pplAudio;
      globalThis.pplPlatform = globalThis.pplPlatform || {};
      globalThis.pplPlatform.audio = {
        state: a.context ? a.context.state : 'closed',
        playing: a.playing,
        frames: a.frames,
        peak: a.peak
      };
    },
    waiting: function () {
      var a = pplAudio;
      var waits = !!a.context && a.playing && a.frames === 0;  // once music has played, the hint is gone
      pplPageCall('setMusicWaiting', [waits]);
      a.stats();
    },
    resume: function () {
      var a = pplAudio;
      if (a.context && a.playing && !document.hidden && a.context.state !== 'running' && a.context.state !== 'closed')
        a.context.resume().catch(function () {});
    },
    onVisibility: function () {
      var a = pplAudio;
      if (!a.context) return;
      if (document.hidden) a.context.suspend().catch(function () {});
      else a.resume();
    }
  },

  ppl_audio_open__deps: ['$pplAudio', '$pplPageCall'],
  ppl_audio_open: function (sampleRate, bufferFrames) {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    var a = pplAudio, context;
    try {
      context = new Context({ sampleRate: sampleRate, latencyHint: 'playback' });
    } catch (e) {
      try { context = new Context(); } catch (e2) { return 0; }
    }
    var node;
    try {
      node = context.createScriptProcessor(bufferFrames, 0, 2);
    } catch (e) {
      context.close();
      return 0;
    }
    a.context = context;
    a.node = node;
    a.frames = 0;
    a.peak = 0;
    node.onaudioprocess = function (event) {
      var out = event.outputBuffer, left = out.getChannelData(0), right = out.getChannelData(1);
      var frames = out.length;
      var pointer = a.playing ? _ppl_audio_render(frames) : 0;
      if (!pointer) {
        left.fill(0);
        right.fill(0);
        return;
      }
      var samples = HEAP16.subarray(pointer >> 1, (pointer >> 1) + 2 * frames), peak = a.peak;
      for (var i = 0; i < frames; ++i) {
        var l = samples[2 * i], r = samples[2 * i + 1];
        left[i] = l / 32768;
        right[i] = r / 32768;
        peak = Math.max(peak, l < 0 ? -l : l, r < 0 ? -r : r);
      }
      var first = a.frames === 0;
      a.frames += frames;
      a.peak = peak;
      if (first) a.waiting(); else a.stats();
    };
    context.onstatechange = a.waiting;
    if (!a.listening) {
      a.listening = true;
      ['pointerdown', 'mousedown', 'keydown', 'touchstart'].forEach(function (type) {
        document.addEventListener(type, a.resume, true);
      });
      document.addEventListener('visibilitychange', a.onVisibility);
    }
    a.waiting();
    return context.sampleRate | 0;
  },

  ppl_audio_set_playing__deps: ['$pplAudio'],
  ppl_audio_set_playing: function (playing) {
    var a = pplAudio;
    if (!a.context) return;
    a.playing = !!playing;
    if (a.playing) {
      a.node.connect(a.context.destination);
      a.resume();
    } else {
      a.node.disconnect();
    }
    a.waiting();
  },

  ppl_audio_close__deps: ['$pplAudio'],
  ppl_audio_close: function () {
    var a = pplAudio;
    if (!a.context) return;
    a.node.onaudioprocess = null;
    a.node.disconnect();
    a.context.close();
    a.context = null;
    a.node = null;
    a.playing = false;
    a.waiting();
  }
});
