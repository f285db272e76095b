#pragma once
#include <string>

// Where the game finds its data and writes its own files. A game run from its build folder (or
// any folder holding both the program and its data, the layout it has always had) keeps
// everything beside the program; an installed game reads from <prefix>/share/kestovar and writes
// only below the player's XDG folders.
struct FileLocations {
    std::string dataFolder;        // the data files; start-up makes it the working folder
    bool besideProgram = true;     // data in the program's folder and that folder writable
    std::string logFolder;         // the debug log
    std::string screenshotFolder;  // SS/ beside the program, else $XDG_DATA_HOME/kestovar/screenshots
    std::string replayFolder;      // replays/ beside the program, else $XDG_DATA_HOME/kestovar/replays
    std::string localeFolder;      // compiled catalogs: LANG/LC_MESSAGES/kestovar.mo below it
};

// Decided once at start-up from the program's folder (absolute, or relative to the working folder)
// and the environment; every folder decided is absolute, so changing the working folder later
// leaves them valid.
const FileLocations& ResolveFileLocations(const std::string& programFolder);
// The locations decided last (before that: everything relative to the working folder).
const FileLocations& CurrentFileLocations();

// Creates a folder and its parents; false when it cannot.
bool MakeFolders(const std::string& folder);
