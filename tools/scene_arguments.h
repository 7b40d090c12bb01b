#pragma once
// Command-line values that capture and timedemo share.

#include <string>

// The run directory the build generates (build*/out/run).
const char* defaultRunDirectory();

// "WxH", each side 1 to 16384 pixels.
bool parseSize(const char* text, int& width, int& height);
// A whole number from low to high, digits only.
bool parseCount(const char* text, long low, long high, long& value);
// Finite numbers separated by commas, exactly count of them.
bool parseNumbers(const char* text, int count, double* values);

// Empty when dir is a folder; otherwise what is wrong with it.
std::string runDirectoryProblem(const std::string& dir);
