// Runs before the program: the working directory is the run directory, as on the desktop,
// where the demo starts in run/ with its textures in ../Textures/. The preloaded files may
// arrive after this runs, so the folder is made here (the loader takes one that exists).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  try {
    FS.mkdir('/run');
  } catch (e) {
    if (!(e instanceof FS.ErrnoError)) throw e;
  }
  FS.chdir('/run');
});
