// The page around the program's canvas: what it is loading, the music hint, messages over
// the page, and the program's state as <html data-state> (loading, drawn, ended, failed,
// no-webgl2, context-lost), which tests and the style read. ?size=WxH gives the canvas that
// size in the page's pixels instead of the whole window.
(function () {
  'use strict';
  var root = document.documentElement;
  var byId = function (id) { return document.getElementById(id); };
  var errors = [];

  var size = /^(\d{1,5})x(\d{1,5})$/.exec(new URLSearchParams(location.search).get('size') || '');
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

  window.Module = {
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
