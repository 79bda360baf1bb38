#pragma once

#include "pictures/filepath.h"

// The folder to read the card pictures from: "cmagedeck" in the working directory when it is
// there, else the installed one, ../share/vantrel/cmagedeck beside the executable's folder,
// found from the executable's path as bytes, so any folder name the file system holds works.
// When neither exists it is "cmagedeck", so a failed read names the path the player can fix.
// Asked again for every picture, so a folder that appears or goes while the game runs counts.
TFilePath CardFolder();
