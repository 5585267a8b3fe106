#pragma once
// The single-document template: one document, one frame and its view, created together on the
// first new or open command and reused after, as the single-document framework does.
#include <functional>
#include <memory>
#include <string>

#include "framework/cmd_target.h"

namespace framework {

class CDocument;
class CFrameWnd;
class CView;

class CDocTemplate : public CCmdTarget {
 public:
  CDocTemplate(UINT resourceId, std::function<CDocument*()> newDocument, std::function<CFrameWnd*()> newFrame,
               std::function<CView*()> newView);
  ~CDocTemplate() override;

  // Opens path in the one document (creating document, frame and view first when needed); an
  // empty path is offered to the document's open as it stands, which may refuse it. The
  // document, or null when it failed.
  virtual CDocument* OpenDocumentFile(const std::string& path, bool makeVisible = true);
  // Starts a new document in the one document, creating what OpenDocumentFile creates.
  CDocument* OpenNewDocument(bool makeVisible = true);
  CDocument* GetDocument() const { return m_document; }
  CFrameWnd* GetFrame() const { return m_frame; }
  void ForgetFrame() { m_frame = nullptr; }
  UINT ResourceId() const { return m_resourceId; }

 private:
  bool CreateFrameAndView();
  // A new document for a null path, else the path opened.
  CDocument* OpenOrStartDocument(const std::string* path, bool makeVisible);

  UINT m_resourceId;
  std::function<CDocument*()> m_newDocument;
  std::function<CFrameWnd*()> m_newFrame;
  std::function<CView*()> m_newView;
  CDocument* m_document = nullptr;  // owned
  CFrameWnd* m_frame = nullptr;     // deletes itself when destroyed
};

using CSingleDocTemplate = CDocTemplate;

}  // namespace framework
