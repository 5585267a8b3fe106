#include "framework/dialog_controls.h"

#include "framework/combo_box_ex.h"
#include "framework/list_ctrl.h"
#include "framework/tree_ctrl.h"
#include "platform/ascii_case.h"

namespace framework {

std::unique_ptr<CControl> MakeDialogControl(const std::string& windowClass) {
  // Class names ignore case, as the resource compiler may have upper-cased them.
  auto is = [&windowClass](const char* name) { return platform::EqualsIgnoringAsciiCase(windowClass, name); };
  if (is("SysListView32")) return std::make_unique<CListCtrl>();
  if (is("SysTreeView32")) return std::make_unique<CTreeCtrl>();
  if (is("ComboBoxEx32")) return std::make_unique<CComboBoxEx>();
  return std::make_unique<CControl>(windowClass);
}

}  // namespace framework
