#pragma once
// ppltool's subcommands. Each takes the arguments after its own name and returns the
// process exit status: 0 success, 1 the work failed, 2 a bad command line.

int runSettingsCommand(int argc, char** argv);
int runPathCommand(int argc, char** argv);
int runGlInfoCommand(int argc, char** argv);
int runLevelCommand(int argc, char** argv);
int runImageCommand(int argc, char** argv);
int runMakeAssetsCommand(int argc, char** argv);
int runCaptureCommand(int argc, char** argv);
int runTimedemoCommand(int argc, char** argv);
