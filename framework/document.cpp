/*
 * Holds the document's title, path and attached views, keeping each view's back pointer in step
 * with the list. A title change reaches the frames through each view's parent frame.
 */
#include "framework/document.h"

#include <algorithm>

#include "framework/frame_wnd.h"
#include "framework/view.h"
#include "framework/win_app.h"

namespace framework {

CDocument::~CDocument() {
  // Views may outlive the document, so their back pointers are cleared rather than left dangling.
  for (CView* view : m_views) view->m_pDocument = nullptr;
}

const MessageMap* CDocument::StaticMap() {
  static const MessageMap map(CCmdTarget::StaticMap(), {});
  return &map;
}

bool CDocument::OnNewDocument() {
  DeleteContents();
  // The path is cleared before SetTitle, so frames refreshed by it already see no path.
  m_strPathName.clear();
  SetTitle("Untitled");
  return true;
}

bool CDocument::OnOpenDocument(const std::string&) {
  DeleteContents();
  return true;
}

void CDocument::SetTitle(const std::string& title) {
  m_strTitle = title;
  for (CView* view : m_views)
    if (CFrameWnd* frame = view->GetParentFrame()) frame->OnUpdateFrameTitle(true);
}

void CDocument::SetPathName(const std::string& path, bool addToRecent) {
  m_strPathName = path;
  // Either separator counts: "/a/b.txt" and "a\\b.txt" both give the title "b.txt".
  size_t slash = path.find_last_of("/\\");
  SetTitle(slash == std::string::npos ? path : path.substr(slash + 1));
  if (addToRecent)
    if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(path);
}

void CDocument::AddView(CView* view) {
  m_views.push_back(view);
  view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
  // Every copy of the view is removed, not only the first.
  std::erase(m_views, view);
  view->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* sender) {
  // The view that made the change is skipped, since it is up to date.
  for (CView* view : m_views)
    if (view != sender) view->Invalidate();
}

}  // namespace framework
