#pragma once
// The document: its title, its path, its views; commands reach it after its active view.
#include <string>
#include <vector>

#include "framework/cmd_target.h"

namespace framework {

class CView;
class CDocTemplate;

class CDocument : public CCmdTarget {
 public:
  ~CDocument() override;
  const MessageMap* GetMessageMap() const override { return StaticMap(); }
  static const MessageMap* StaticMap();

  virtual bool OnNewDocument();
  virtual bool OnOpenDocument(const std::string& path);
  virtual void DeleteContents() {}

  const std::string& GetTitle() const { return m_strTitle; }
  // Sets the title and shows it in the frames of the document's views.
  virtual void SetTitle(const std::string& title);
  const std::string& GetPathName() const { return m_strPathName; }
  // Sets the path; the title becomes the file name, and with addToRecent the application's
  // recent-file list gets the path.
  virtual void SetPathName(const std::string& path, bool addToRecent = true);

  void AddView(CView* view);
  void RemoveView(CView* view);
  const std::vector<CView*>& Views() const { return m_views; }
  CView* GetFirstView() const { return m_views.empty() ? nullptr : m_views.front(); }
  void UpdateAllViews(CView* sender);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

 protected:
  friend class CDocTemplate;
  std::string m_strTitle;
  std::string m_strPathName;
  std::vector<CView*> m_views;
  CDocTemplate* m_pDocTemplate = nullptr;
};

}  // namespace framework
