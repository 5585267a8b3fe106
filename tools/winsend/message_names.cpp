#include "tools/winsend/message_names.h"

#include <cstdlib>
#include <map>

#include "framework/control_messages.h"
#include "framework/list_tree_messages.h"

namespace winsend {

std::optional<platform::UINT> MessageByName(const std::string& name) {
  using namespace framework;
  static const std::map<std::string, platform::UINT> kNames = {
      {"WM_CLOSE", platform::WM_CLOSE},     {"WM_COMMAND", platform::WM_COMMAND},
      {"WM_GETTEXT", WM_GETTEXT},           {"WM_GETTEXTLENGTH", WM_GETTEXTLENGTH},
      {"BM_CLICK", BM_CLICK},               {"BM_GETCHECK", BM_GETCHECK},
      {"BM_SETCHECK", BM_SETCHECK},         {"CB_GETCOUNT", CB_GETCOUNT},
      {"CB_GETCURSEL", CB_GETCURSEL},       {"CB_SETCURSEL", CB_SETCURSEL},
      {"CB_GETLBTEXT", CB_GETLBTEXT},       {"CB_GETLBTEXTLEN", CB_GETLBTEXTLEN},
      {"LVM_GETITEMCOUNT", LVM_GETITEMCOUNT}, {"LVM_GETITEMTEXT", LVM_GETITEMTEXT},
      {"LVM_GETSELECTEDCOUNT", LVM_GETSELECTEDCOUNT}, {"LVM_GETNEXTITEM", LVM_GETNEXTITEM},
      {"TVM_GETCOUNT", TVM_GETCOUNT},       {"TVM_GETNEXTITEM", TVM_GETNEXTITEM},
      {"WM_KEYDOWN", platform::WM_KEYDOWN}, {"PSM_SETCURSEL", PSM_SETCURSEL},
      {"PSM_GETCURRENTPAGEHWND", PSM_GETCURRENTPAGEHWND}, {"TBM_GETPOS", TBM_GETPOS},
      {"TBM_SETPOS", TBM_SETPOS},           {"TBM_GETRANGEMIN", TBM_GETRANGEMIN},
      {"TBM_GETRANGEMAX", TBM_GETRANGEMAX}, {"TBM_GETPAGESIZE", TBM_GETPAGESIZE},
      {"PBM_GETPOS", PBM_GETPOS},           {"PBM_SETPOS", PBM_SETPOS},
      {"TCM_GETCURSEL", TCM_GETCURSEL},     {"TCM_GETITEMCOUNT", TCM_GETITEMCOUNT},
      {"WM_MOUSEMOVE", platform::WM_MOUSEMOVE}, {"WM_LBUTTONDOWN", platform::WM_LBUTTONDOWN},
      {"WM_LBUTTONUP", platform::WM_LBUTTONUP}, {"WM_RBUTTONDOWN", platform::WM_RBUTTONDOWN},
      {"WM_RBUTTONUP", platform::WM_RBUTTONUP}};
  if (auto found = kNames.find(name); found != kNames.end()) return found->second;
  if (name.empty()) return std::nullopt;
  char* end = nullptr;
  const unsigned long number = std::strtoul(name.c_str(), &end, 0);
  if (*end != '\0' || number > 0xFFFFFFFFul) return std::nullopt;
  return static_cast<platform::UINT>(number);
}

bool ReturnsText(platform::UINT message) {
  return message == framework::WM_GETTEXT || message == framework::CB_GETLBTEXT || message == framework::LVM_GETITEMTEXT;
}

}  // namespace winsend
