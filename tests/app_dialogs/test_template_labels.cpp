// The labels of the program's dialog templates, laid out as the dialogs lay them out: a label one
// line high shows its whole text in its dialog's font.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <memory>
#include <string>

#include "framework/dialog.h"
#include "framework/gdi_objects.h"
#include "framework/resource/resource_module.h"
#include "framework/static_ctrl.h"

namespace {

// The text as a static shows it: "&" marks the next letter unless the static draws it as it stands.
std::string ShownText(const framework::DialogControlResource& control) {
  if (control.style & framework::SS_NOPREFIX) return control.text;
  std::string shown;
  for (size_t i = 0; i < control.text.size(); ++i) {
    if (control.text[i] == '&' && i + 1 < control.text.size()) ++i;
    shown += control.text[i];
  }
  return shown;
}

bool IsTextStatic(const framework::DialogControlResource& control) {
  const uint32_t kind = control.style & framework::SS_TYPEMASK;
  return control.windowClass == "STATIC" &&
         (kind == framework::SS_LEFT || kind == framework::SS_CENTER || kind == framework::SS_RIGHT);
}

TEST(DialogTemplates, EveryOneLineLabelShowsItsWholeText) {
  const auto module = framework::AppResourceModule();
  ASSERT_TRUE(module);
  int checked = 0;
  for (const auto& [id, dialog] : module->Resources().dialogs) {
    framework::CDialog shown(id);
    ASSERT_TRUE(shown.CreateFromTemplate(nullptr)) << "template " << id;
    // The template's font, which the dialog gives every control.
    std::shared_ptr<framework::CFont> font;
    for (framework::CWnd* child : shown.Children())
      if (!font) font = child->GetFont();
    if (!font) continue;  // a template without controls
    const QFontMetrics metrics(font->QtFont());
    const framework::CSize base = shown.BaseUnits();
    for (const framework::DialogControlResource& control : dialog.controls) {
      const std::string text = ShownText(control);
      if (!IsTextStatic(control) || text.empty() || text.find('\n') != std::string::npos) continue;
      // Laid out as the dialog lays its controls out.
      const int width = framework::MulDiv(control.cx, base.cx, 4), height = framework::MulDiv(control.cy, base.cy, 8);
      if (height >= 2 * metrics.lineSpacing()) continue;  // room to wrap
      ++checked;
      EXPECT_LE(metrics.horizontalAdvance(QString::fromUtf8(text.c_str())), width)
          << "template " << id << " (" << dialog.caption << "): \"" << text << "\"";
    }
    shown.DestroyWindow();
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
