#pragma once
// The Music File Types page: makes the player the default program of the types the user ticks,
// at once when the sheet ends with OK. It edits no setting.
#include "app/preferences/preference_page.h"

namespace app {

class CFileAssocPref : public CPreferencePage {
 public:
  CFileAssocPref();
  const framework::MessageMap* GetMessageMap() const override;

  bool OnSetActive() override;
  void OnOK() override;

 private:
  // Names the type of the box when its registration failed.
  void Report(bool registered, unsigned box);

  bool m_linkTypesOurs = false;
};

}  // namespace app
