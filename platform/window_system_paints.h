#pragma once
// How the toolkit hands a window's painted pixels to an X server.
#include <vector>

namespace platform {

// Windows' pixels go to an X server through the connection rather than through shared memory,
// unless the user's environment already chose (QT_XCB_NO_MITSHM). A playing player paints a few
// small rectangles ten times a second (the level meter, the time); with shared memory each paint
// first waits a round trip for the server to have read the last one, which costs the program more
// than the pixels do. Sets an environment variable: called before any other thread starts.
void SendWindowPixelsThroughConnection();

// The environment for a program this process starts (a browser, a desktop tool): this process's
// own, without the choice above when this process made it, which is the player's and not theirs.
// The entries point into the environment: used at once, while no thread changes it.
std::vector<char*> ChildEnvironment();

}  // namespace platform
