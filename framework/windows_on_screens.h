#pragma once
// The program's windows follow the screens: when a screen goes (a monitor unplugged, a laptop
// undocked) or its usable area shrinks (a smaller mode), a shown top-level window that now lies
// mostly where no screen is is moved onto the one it overlaps most, as a place kept from another session
// is at the next start. Without it such a window stays where no screen is, out of the user's reach.

namespace framework {

// Listens to the screens' changes from here on; once, after the toolkit's application object is
// made. User-interface thread.
void KeepWindowsOnScreens();
// Moves every shown top-level window of the program that lies mostly on no screen onto one
// (maximised and minimised windows are the window system's). User-interface thread.
void MoveWindowsOntoScreens();

}  // namespace framework
