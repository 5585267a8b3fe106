#pragma once
// Inside the framework: the widgets of the control classes and the messages each answers.
// Each Answer function takes the message when it is one of its kind's and sets result.
#include <string>

#include "framework/wnd.h"

class QComboBox;
class QProgressBar;
class QSlider;
class QWidget;

namespace framework {

class CControl;

QWidget* CreateComboWidget(CControl* control, uint32_t style, QWidget* parent);
bool AnswerComboMessage(QComboBox* combo, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
// A combo box that takes typing keeps what is typed as typed: it neither completes it nor adds it
// as an item on Enter. For every combo kind with a field (plain and ComboBoxEx).
void KeepTypedTextAsTyped(QComboBox* combo);
// The selected item as CB_GETCURSEL reports it: CB_ERR when none is, or when the field shows
// text (typed or set) that is not the selected item's.
int ReportedSelection(const QComboBox* combo);

QWidget* CreateTrackbarWidget(CControl* control, uint32_t style, QWidget* parent);
bool AnswerTrackbarMessage(QSlider* slider, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

QWidget* CreateProgressWidget(QWidget* parent);
bool AnswerProgressMessage(QProgressBar* bar, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

QWidget* CreateTabWidget(CControl* control, QWidget* parent);
bool AnswerTabMessage(QWidget* tabs, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

QWidget* CreateOwnerDrawButtonWidget(CControl* control, const std::string& text, QWidget* parent);
// A push button (BS_PUSHBUTTON, BS_DEFPUSHBUTTON) that marks the keyboard focus on its face.
QWidget* CreatePushButtonWidget(const std::string& text, bool isDefault, QWidget* parent);

// Copies text into the caller's buffer of size bytes (with its terminator); its length.
LRESULT CopyTextOut(const std::string& text, WPARAM size, LPARAM buffer);

}  // namespace framework
