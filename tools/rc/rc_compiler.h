#pragma once
// The resource compiler: a resource script (dialogs, menus, string tables, accelerators,
// bitmaps, icons, cursors, version information) into the framework's resource set. Every
// symbol the script uses must be defined (by #define or as a known constant), every resource a
// dialog names must exist, and every file it names must be readable: a script that breaks one
// of these rules is refused with its file, line and what is wrong.
#include <string>
#include <vector>

#include "framework/resource/resource_types.h"
#include "tools/rc/rc_source.h"

namespace rc {

bool CompileScript(const std::string& path, const FileLoader& loader, framework::ResourceSet& resources, ScriptError& error);

// Reads files from disk: relative names from the including file's folder, then from each of
// includeFolders in turn. onRead, when given, learns the path of every file read.
FileLoader DiskLoader(std::vector<std::string> includeFolders, std::function<void(const std::string&)> onRead = {});

}  // namespace rc
