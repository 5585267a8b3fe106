// Test program: a frame whose view draws the organizer's track-state image list on the button
// face, icon i at (kIconsLeft + kIconPitch * i, kIconsTop), through the icons' masks. Once the
// view has painted on the screen it prints "ready X Y WIDTH HEIGHT" and runs until it is ended.
#include <QApplication>

#include "framework/dc.h"
#include "framework/sys_colors.h"
#include "framework_screen/virtual_display.h"
#include "organizer/window/track_image_list.h"
#include "resources/player_resources.h"
#include "state_icons_layout.h"
#include "support/app_resource_module_scope.h"

using namespace framework;

namespace {

class StateIconsView : public screentest::ReportingView {
 public:
  explicit StateIconsView(CImageList* icons) : m_icons(icons) {}
  void OnDraw(CDC* dc) override {
    CRect client;
    GetClientRect(client);
    dc->FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    for (int i = 0; i < m_icons->GetImageCount(); ++i)
      m_icons->Draw(dc, i, CPoint{stateicons::kIconsLeft + stateicons::kIconPitch * i, stateicons::kIconsTop}, ILD_TRANSPARENT);
    ReportPainted();
  }

 private:
  CImageList* m_icons;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  testsupport::AppResourceModuleScope program(testsupport::CompiledModule(resources::TavoroPlayer()));
  CImageList icons;
  if (!organizer::BuildTrackImageList(icons, nullptr)) return 3;
  return screentest::RunViewInFrame("State icons", CRect{30, 20, 30 + 320, 20 + 60}, new StateIconsView(&icons));
}
