#pragma once
// Which faceplate is selected, and every string and bitmap of the player's face looked up in it
// first and in the program's own resources second. One manager per program, registered as the
// drawing helpers' faceplate; used on the user-interface thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "faceplate/faceplate_bitmaps.h"
#include "faceplate/faceplate_file.h"
#include "framework/resource/resource_module.h"

namespace app {

// The faceplate a first start selects, of those that come with the program.
inline constexpr const char* kDefaultFaceplate = "TavoroMusicPlayer";
// The name the Faceplate menu selects the built-in face by.
inline constexpr const char* kBuiltInFaceName = "Generic";

// Whether a faceplate name selects the built-in face ("Generic...", any case) rather than a file.
bool IsBuiltInFaceName(const std::string& name);

class CFaceplateManager : public FaceplateBitmaps {
 public:
  // The folder the faceplate files lie in; by default the user's faceplate folder, behind which
  // the faceplates that come with the program are found (foundation/program_folders.h).
  using FolderSource = std::function<std::string()>;
  explicit CFaceplateManager(FolderSource folder = {});
  ~CFaceplateManager() override;
  CFaceplateManager(const CFaceplateManager&) = delete;
  CFaceplateManager& operator=(const CFaceplateManager&) = delete;

  // "Generic..." (any case) selects the built-in face; another name selects NAME.fpt of the
  // faceplate folder (by default, of the program's when the user's has none), or of the folder
  // after a ':' in "NAME:FOLDER" when that folder is absolute (with a relative one the whole is
  // a name of the faceplate folder). True when it took effect; otherwise the selected name
  // stays.
  bool SelectFaceplate(const std::string& name);
  // The faceplate of one listed file, by its name without the ".fpt" (any case), as the
  // Faceplate menu lists it: "Generic..." the built-in face, otherwise exactly that file of the
  // faceplate folder (of the program's when the user's has none). A ',' or ':' is part of the
  // name. True when it took effect; otherwise the selected name stays.
  bool SelectListedFaceplate(const std::string& base);
  // The name stored for the next start: a listed file's name first, else as SelectFaceplate
  // reads it (so a stored "NAME:FOLDER" still selects NAME.fpt of FOLDER).
  bool SelectStoredFaceplate(const std::string& name);
  // The start's selection: the stored name, else (gone, unreadable or refused) the program's
  // default faceplate, else the built-in face; so that the face shown is always the one the
  // Faceplate menu marks.
  void SelectStartFaceplate(const std::string& stored);

  // The faceplate's text for a string id, else (with a buffer and allowProgram) the program's,
  // except that the bevel and gap colours never come from the program while a faceplate is
  // selected. Returns the bytes copied; without a buffer the faceplate text's size or 0.
  int LoadString(uint32_t id, char* buffer, size_t size, bool allowProgram);
  std::unique_ptr<framework::CBitmap> LoadFaceplateBitmap(framework::CDC* dc, uint32_t id, framework::CPalette* palette,
                                                          bool* transparent, framework::COLORREF* transparentColor) override;
  const std::vector<uint8_t>* FindBitmapResource(uint32_t id) override;
  // A bitmap, icon or cursor resource: found in the resource module first, then in the
  // program's; it holds the module, so its bytes stay valid while it lives.
  struct Resource {
    std::shared_ptr<const framework::ResourceModule> module;
    framework::ResourceKind kind = framework::ResourceKind::Bitmap;
    uint32_t id = 0;
    const std::vector<uint8_t>* data = nullptr;
  };
  std::optional<Resource> FindResource(uint32_t id, framework::ResourceKind kind) const;
  // The resource's bytes, read from the program's module.
  const std::vector<uint8_t>* LoadResource(const Resource& resource) const;
  // The module resources are loaded from first: always the program's, set by every selection
  // (null before the first).
  std::shared_ptr<const framework::ResourceModule> GetResourceHandle() const { return m_resourceModule; }
  // The program's own bitmap of that id (never a faceplate's); null when it has none.
  std::unique_ptr<framework::CBitmap> LoadBitmap(uint32_t id) const;
  // String 10041 of the program's own resources, never a faceplate's.
  int GetClientTag(char* buffer, size_t size) const;

  const std::optional<std::string>& GetSelectedName() const { return m_selectedName; }
  bool IsGeneric() const { return m_generic; }
  CFaceplateFile& File() { return m_file; }

 private:
  bool SelectedFaceplateFile() const;
  bool SelectBuiltInFace(const std::string& name);
  // Opens the faceplate file at path; on success name becomes the selected name.
  bool SelectFile(const std::string& path, const std::string& name);
  std::optional<std::string> FindListedFile(const std::string& base) const;

  FolderSource m_folder;
  FolderSource m_programFolder;  // empty when the folder was given
  CFaceplateFile m_file;
  bool m_generic = true;
  std::optional<std::string> m_selectedName;
  std::shared_ptr<const framework::ResourceModule> m_resourceModule;
};

// True when a faceplate name that came with a track (text item 48) may be selected: a plain base
// name, not empty, without '/', '\', ':' or a control byte, not starting with '.'. Other names are treated as
// not installed and never offered for download; a name stored in the profile keeps the ':' form.
bool IsPlainFaceplateName(const std::string& name);

// A faceplate file's name without its ".fpt" extension (any case); other names unchanged.
std::string FaceplateFileBase(const std::string& fileName);
// The faceplate file of folder whose name is base and ".fpt" in any case, ".fpt" itself first;
// nothing when there is none or base is no plain file name.
std::optional<std::string> FindFaceplateFile(const std::string& folder, const std::string& base);

// The program-wide manager (also registered with SetFaceplateBitmaps); null until one is made.
CFaceplateManager* TheFaceplateManager();
void SetFaceplateManager(CFaceplateManager* manager);

// A colour text "r,g,b" of the manager as red + green * 256 + blue * 65536 (each cut to 8 bits);
// -1 when the text is missing or holds fewer than three numbers.
long GetFaceplateColour(CFaceplateManager& manager, uint32_t id, bool allowProgram);
// The media size word: "LARGE" 3, "MEDIUM" 2, "SMALL" 1, anything else 0.
int GetFaceplateSize(CFaceplateManager& manager);
// The same through the program-wide manager (-1 and 0 without one).
long GetFaceplateColour(uint32_t id, bool allowProgram);
int GetFaceplateSize();

// The colour a text gives, as GetFaceplateColour reads it.
long ParseFaceplateColour(const std::string& text);

}  // namespace app
