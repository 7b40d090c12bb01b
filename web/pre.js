// Runs before the program: the working directory is the run directory, as on the desktop,
// where the demo starts in run/ with its textures in ../Textures/. The preloaded files may
// arrive after this runs, so the folder is made here (the loader takes one that exists).
// A map the page was given (Module.pplLevel, web/page.js: named in the address or dropped on
// the page) goes to /maps/NAME before the program starts; one that cannot be fetched is
// left out, and the demo says so as it does for a --level file that is missing.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var makeFolder = function (path) {
    try {
      FS.mkdir(path);
    } catch (e) {
      if (!(e instanceof FS.ErrnoError)) throw e;
    }
  };
  makeFolder('/run');
  FS.chdir('/run');

  var level = Module.pplLevel;
  if (!level) return;
  makeFolder('/maps');
  addRunDependency('ppl-level');
  var done = function (bytes) {
    if (bytes) FS.writeFile('/maps/' + level.name, bytes);
    removeRunDependency('ppl-level');
  };
  if (level.bytes) {
    done(level.bytes);
    return;
  }
  fetch(level.url, { credentials: 'same-origin' })
    .then(function (response) {
      if (!response.ok) throw new Error('HTTP status ' + response.status);
      return response.arrayBuffer();
    })
    .then(function (buffer) { done(new Uint8Array(buffer)); })
    .catch(function (e) {
      err('cannot fetch the map ' + level.url + ': ' + e.message);
      done(null);
    });
});
