#pragma once
// Why a file the scene needs could not be used, in words for a message.

#include <string>

// What keeps path from being read as a file with bytes in it: the system's reason ("No such
// file or directory", "Permission denied"), "it is a folder", "it is not a regular file" or
// "the file is empty". Empty when none of these holds, and the trouble lies in the bytes.
std::string fileProblem(const std::string& path);
