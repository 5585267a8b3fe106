/*
 * Sends CN_UPDATE_COMMAND_UI for m_nID to a target; m_handled is cleared first and becomes the
 * result.
 */
#include "framework/cmd_ui.h"

#include "framework/cmd_target.h"

namespace framework {

bool CCmdUI::DoUpdate(CCmdTarget* target) {
  m_handled = false;
  if (!target) return false;
  target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this);
  return m_handled;
}

}  // namespace framework
