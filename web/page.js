// The page around the program's canvas: what it is loading, the music hint, messages over
// the page, and the program's state as <html data-state> (loading, drawn, ended, failed,
// no-webgl2, context-lost), which tests and the style read. The address's query is the
// program's command line: ?size=WxH gives the canvas that size in the page's pixels instead
// of the whole window; lighting=PATH is --lighting, step=MS --fixed-step; still=1 with key=K
// and time=T is --still, the frame ppltool capture writes for the same key, time, size and
// path; level=NAME (a file of this page's own site) is --level, and so is a map dropped on
// the page (the page loads again with it, kept for that in the tab's session storage).
(function () {
  'use strict';
  var root = document.documentElement;
  var byId = function (id) { return document.getElementById(id); };
  var errors = [];

  var query = new URLSearchParams(location.search);
  var size = /^(\d{1,5})x(\d{1,5})$/.exec(query.get('size') || '');
  if (size && +size[1] > 0 && +size[2] > 0) {
    root.dataset.fixedSize = '';
    root.style.setProperty('--canvas-width', size[1] + 'px');
    root.style.setProperty('--canvas-height', size[2] + 'px');
  }

  var page = {
    setState: function (state) { root.dataset.state = state; },
    setStatus: function (text) {
      var status = byId('status');
      status.textContent = text;
      status.hidden = !text;
    },
    showMessage: function (caption, text) {
      byId('overlay-caption').textContent = caption;
      byId('overlay-text').textContent = text;
      byId('overlay').hidden = false;
      byId('overlay-ok').focus();
    },
    setMusicWaiting: function (waiting) { byId('music').hidden = !waiting; }
  };
  window.pplPage = page;
  byId('overlay-ok').addEventListener('click', function () {
    byId('overlay').hidden = true;
    byId('canvas').focus();
  });

  var commandLine = [];
  if (query.get('lighting')) commandLine.push('--lighting', query.get('lighting'));
  if (query.get('step')) commandLine.push('--fixed-step', query.get('step'));
  if (query.get('still') === '1') {
    commandLine.push('--still');
    if (query.get('key')) commandLine.push('--key', query.get('key'));
    if (query.get('time')) commandLine.push('--time', query.get('time'));
    if (size) commandLine.push('--size', size[0]);
  }

  // A map's file name as the program's file system takes it: the last part of the name, in
  // letters, digits, dots, hyphens and underscores.
  var mapName = function (name) {
    return (name.replace(/^.*[\/\\]/, '').replace(/[^A-Za-z0-9._-]/g, '_') || 'map') + '';
  };
  var level, levelRefused;
  var dropped = query.get('dropped');
  if (dropped) {
    try {
      var kept = JSON.parse(sessionStorage.getItem('ppl-dropped-map') || 'null');
      if (kept && kept.name === dropped) {
        var text = atob(kept.data), bytes = new Uint8Array(text.length);
        for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
        level = { name: mapName(kept.name), bytes: bytes };
      }
    } catch (e) {
      errors.push('cannot read the dropped map back: ' + e);
    }
  } else if (query.get('level')) {
    var url = new URL(query.get('level'), location.href);
    if (url.origin === location.origin) level = { name: mapName(url.pathname), url: url.href };
    else levelRefused = url.href;
  }
  if (level) commandLine.push('--level', '/maps/' + level.name);
  if (levelRefused)
    page.showMessage('The map is not loaded', 'A map named in the address must come from this page\'s own site, not ' +
                     levelRefused + '.');

  document.addEventListener('dragover', function (event) { event.preventDefault(); });
  document.addEventListener('drop', function (event) {
    event.preventDefault();
    var file = event.dataTransfer && event.dataTransfer.files[0];
    if (!file) return;
    file.arrayBuffer().then(function (buffer) {
      var bytes = new Uint8Array(buffer), text = '';
      for (var i = 0; i < bytes.length; i += 32768) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
      try {
        sessionStorage.setItem('ppl-dropped-map', JSON.stringify({ name: file.name, data: btoa(text) }));
      } catch (e) {
        page.showMessage('The map cannot be loaded', file.name + ' does not fit in the browser\'s storage for the page.');
        return;
      }
      var next = new URLSearchParams(location.search);
      next.delete('level');
      next.set('dropped', file.name);
      location.search = next.toString();
    });
  });

  window.Module = {
    pplLevel: level,
    arguments: commandLine,
    canvas: byId('canvas'),
    print: function (text) { console.log(text); },
    printErr: function (text) {
      console.warn(text);
      errors.push(text);
      if (errors.length > 20) errors.shift();
    },
    setStatus: function (text) {
      // The download's progress, as the runtime reports it ("Downloading data... (3/5)").
      if (root.dataset.state !== 'loading') return;
      var progress = /\((\d+(\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (progress) page.setStatus('Downloading ' + (progress[1] / 1048576).toFixed(1) + ' of ' +
                                   (progress[3] / 1048576).toFixed(1) + ' MB');
      else if (text) page.setStatus('Starting');
    },
    onExit: function (status) {
      if (status === 0 || root.dataset.state === 'no-webgl2') return;
      page.setState('failed');
      page.showMessage('The program stopped', 'Exit status ' + status + '.\n' + errors.join('\n'));
    },
    onAbort: function (what) {
      page.setState('failed');
      page.showMessage('The program stopped', String(what) + '\n' + errors.join('\n'));
    }
  };
})();
