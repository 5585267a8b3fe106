#pragma once
// A page of the Preferences sheet. Besides what every property page does, it can say, before
// any page stores, that its values must not be stored: the sheet then shows the page with the
// reason and the offending field, and nothing of any page is stored.
#include <optional>

#include "framework/property_page.h"

namespace app {

// Why a page keeps the sheet open: the message (a string id) and the field that takes the focus.
struct PageRefusal {
  unsigned message;
  unsigned field;
};

class CPreferencePage : public framework::CPropertyPage {
 public:
  using CPropertyPage::CPropertyPage;
  // Looks at the values the page's data exchange read last; nothing when they may be stored.
  virtual std::optional<PageRefusal> FindRefusal() { return std::nullopt; }
};

}  // namespace app
