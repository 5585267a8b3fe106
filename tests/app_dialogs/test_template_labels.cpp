// The labels of the program's dialog templates, laid out as the dialogs lay them out: a label one
// line high shows its whole text in its dialog's font.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <functional>
#include <memory>
#include <string>

#include "framework/control.h"
#include "framework/dialog.h"
#include "framework/gdi_objects.h"
#include "framework/resource/resource_module.h"
#include "framework/static_ctrl.h"
#include "resources/player_resources.h"
#include "resources/porlan_resources.h"
#include "support/app_resource_module_scope.h"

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

// Makes every dialog of the player's and Porlan's resources from its template, as the programs
// do, and hands each to check with its template; destroys it after.
void ForEachDialogTemplate(const std::function<void(uint32_t, const framework::DialogResource&, framework::CDialog&)>& check) {
  for (const auto& module : {testsupport::CompiledModule(resources::TavoroPlayer()), testsupport::CompiledModule(resources::Porlan())}) {
    ASSERT_TRUE(module);
    testsupport::AppResourceModuleScope scope(module);
    for (const auto& [id, dialog] : module->Resources().dialogs) {
      framework::CDialog shown(id);
      ASSERT_TRUE(shown.CreateFromTemplate(nullptr)) << "template " << id;
      check(id, dialog, shown);
      shown.DestroyWindow();
    }
  }
}

TEST(DialogTemplates, EveryOneLineLabelShowsItsWholeText) {
  int checked = 0;
  ForEachDialogTemplate([&](uint32_t id, const framework::DialogResource& dialog, framework::CDialog& shown) {
    // The template's font, which the dialog gives every control.
    std::shared_ptr<framework::CFont> font;
    for (framework::CWnd* child : shown.Children())
      if (!font) font = child->GetFont();
    if (!font) return;  // a template without controls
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
  });
  EXPECT_GT(checked, 0);
}

// A check box or radio button shows its box and its whole text; a push button its whole text
// inside its frame.
TEST(DialogTemplates, EveryButtonShowsItsWholeText) {
  int checked = 0;
  ForEachDialogTemplate([&](uint32_t id, const framework::DialogResource& dialog, framework::CDialog& shown) {
    for (framework::CWnd* child : shown.Children()) {
      auto* button = child->Widget() ? qobject_cast<QAbstractButton*>(child->Widget()) : nullptr;
      if (!button || button->text().isEmpty() || !button->isVisibleTo(shown.Widget())) continue;
      ++checked;
      int needed = 0;
      if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) {
        needed = button->sizeHint().width();
      } else if (qobject_cast<QPushButton*>(button)) {
        QString text = button->text();
        text.remove(QRegularExpression("&(?!&)"));
        // Inside the frame, with a pixel's room on either side.
        needed = QFontMetrics(button->font()).horizontalAdvance(text) +
                 2 * (button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button) + 1);
      } else {
        continue;
      }
      EXPECT_LE(needed, button->width()) << "template " << id << " (" << dialog.caption << "): \"" << button->text().toStdString() << "\"";
    }
  });
  EXPECT_GT(checked, 0);
}

}  // namespace
