#pragma once
// The control object a dialog template's item becomes, by its window class: the framework's
// list view, tree view and ComboBoxEx for theirs, a plain CControl for every other class.
#include <memory>
#include <string>

namespace framework {

class CControl;

std::unique_ptr<CControl> MakeDialogControl(const std::string& windowClass);

}  // namespace framework
