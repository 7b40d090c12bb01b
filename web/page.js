// The page around the program's canvas: what it is loading, the music hint, messages over
// the page, and the program's state as <html data-state> (loading, drawn, ended, failed,
// no-webgl2, context-lost), which tests and the style read. The address's query is the
// program's command line: ?size=WxH gives the canvas that size in the page's pixels instead
// of the whole window; lighting=PATH is --lighting; still=1 with key=K, time=T is --still,
// the frame ppltool capture writes for the same key, time, size and path.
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
  if (query.get('still') === '1') {
    commandLine.push('--still');
    if (query.get('key')) commandLine.push('--key', query.get('key'));
    if (query.get('time')) commandLine.push('--time', query.get('time'));
    if (size) commandLine.push('--size', size[0]);
  }

  window.Module = {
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
