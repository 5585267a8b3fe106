/*
 * Creates the one document, frame and view through the factories given to the constructor, and
 * reuses them afterwards. OpenOrStartDocument makes the document if absent, then the frame and
 * view through CreateFrameAndView, then asks the document to start anew or open the path. Only
 * when the frame was just created does it run the view's initial update, set the title and show
 * the frame. The template deletes the document; the frame deletes itself when destroyed.
 */
#include "framework/doc_template.h"

#include "framework/document.h"
#include "framework/frame_wnd.h"
#include "framework/view.h"
#include "framework/win_app.h"

namespace framework {

CDocTemplate::CDocTemplate(UINT resourceId, std::function<CDocument*()> newDocument, std::function<CFrameWnd*()> newFrame,
                           std::function<CView*()> newView)
    : m_resourceId(resourceId), m_newDocument(std::move(newDocument)), m_newFrame(std::move(newFrame)), m_newView(std::move(newView)) {}

CDocTemplate::~CDocTemplate() {
  if (m_frame) m_frame->DestroyWindow();  // deletes itself
  delete m_document;
}

bool CDocTemplate::CreateFrameAndView() {
  CFrameWnd* frame = m_newFrame();
  if (!frame) return false;
  m_frame = frame;
  if (!frame->LoadFrame(m_resourceId, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
    // The frame is deleted only while m_frame still records it after the failed load.
    if (m_frame) delete frame;
    m_frame = nullptr;
    return false;
  }
  CView* view = m_newView();
  // The view joins the document before Create, so a failed Create must remove it again before
  // deleting it.
  m_document->AddView(view);
  CRect client;
  frame->GetClientRect(client);
  if (!view->Create(std::string(), WS_CHILD | WS_VISIBLE, client, frame, AFX_IDW_PANE_FIRST)) {
    m_document->RemoveView(view);
    delete view;
    frame->DestroyWindow();
    return false;
  }
  frame->SetActiveView(view);
  frame->RecalcLayout();
  // The first frame becomes the application's main window when there is none.
  if (CWinApp* app = AfxGetApp(); app && !app->m_pMainWnd) app->m_pMainWnd = frame;
  return true;
}

CDocument* CDocTemplate::OpenDocumentFile(const std::string& path, bool makeVisible) { return OpenOrStartDocument(&path, makeVisible); }

CDocument* CDocTemplate::OpenNewDocument(bool makeVisible) { return OpenOrStartDocument(nullptr, makeVisible); }

CDocument* CDocTemplate::OpenOrStartDocument(const std::string* path, bool makeVisible) {
  bool created = false;
  // The document survives failed opens, so the next command reuses it.
  if (!m_document) {
    m_document = m_newDocument();
    if (!m_document) return nullptr;
    m_document->m_pDocTemplate = this;
  }
  if (!m_frame) {
    if (!CreateFrameAndView()) return nullptr;
    created = true;
  }
  if (!path) {
    if (!m_document->OnNewDocument()) return nullptr;
  } else {
    if (!m_document->OnOpenDocument(*path)) return nullptr;
    m_document->SetPathName(*path);
  }
  // A reused frame gets no initial update, title refresh or showing here.
  if (created) {
    if (CView* view = m_frame->GetActiveView()) view->OnInitialUpdate();
    m_frame->OnUpdateFrameTitle(true);
    if (makeVisible) {
      CWinApp* app = AfxGetApp();
      m_frame->ShowWindow(app ? app->m_nCmdShow : SW_SHOWNORMAL);
    }
  }
  return m_document;
}

}  // namespace framework
