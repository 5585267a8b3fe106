/*
 * Tracks which faceplate is selected and answers string, colour, size and bitmap lookups from the
 * open faceplate file first, then from the program's own resources. The three Select methods turn
 * a name into a path, looking in the user's folder and then the program's, and end in SelectFile
 * or SelectBuiltInFace. Those two set m_generic, the open file and m_resourceModule, and only a
 * success changes m_selectedName. LoadString and the colour and size readers then depend on that
 * state: m_generic decides whether bevel and gap colours may come from the program. One manager is
 * reached program-wide through g_manager, which the destructor clears only when it points at that
 * manager.
 */
#include "faceplate/faceplate_manager.h"

#include <algorithm>
#include <string_view>

#include "foundation/program_folders.h"
#include "platform/ascii_case.h"
#include "platform/file_system.h"
#include "framework/resource/resource_module.h"
#include "resources/face_string_ids.h"

namespace app {

namespace {

// Set by SetFaceplateManager and cleared by the destructor of the manager it names; the free
// GetFaceplateColour and GetFaceplateSize overloads return -1 and 0 while it is null.
CFaceplateManager* g_manager = nullptr;

// The bevel and gap colours: a faceplate that does not set them has none.
constexpr uint32_t kFaceplateOnlyStrings[] = {IDS_FACE_MEDIA_BEVEL_1, IDS_FACE_MEDIA_BEVEL_2, IDS_FACE_TRANSPORT_BEVEL_1,
                                               IDS_FACE_TRANSPORT_BEVEL_2, IDS_FACE_GAP};
constexpr uint32_t kClientTagString = 10041;
constexpr uint32_t kSizeString = IDS_FACE_MEDIA_SIZE;

// Compares case for case, unlike EndsWithFaceplateExtension, so a name whose extension differs
// only in case gets the extension appended again by FaceplatePath.
bool EndsWith(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool EndsWithFaceplateExtension(const std::string& name) { return platform::EndsWithIgnoringAsciiCase(name, kFaceplateExtension); }

// The folder getters fill an out parameter; these wrappers give them the FolderSource shape the
// constructor stores.
std::string UserFaceplateFolder() {
  std::string folder;
  foundation::GetFaceplateDir(folder);
  return folder;
}

std::string ProgramFaceplateFolder() {
  std::string folder;
  foundation::GetProgramFaceplateDir(folder);
  return folder;
}

// Folder "/faces" with base "Blue" gives "/faces/Blue" plus the extension; an empty folder adds no
// separator, so the path is the base alone.
std::string FaceplatePath(std::string folder, const std::string& base) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::string path = folder + base;
  if (!EndsWith(path, kFaceplateExtension)) path += kFaceplateExtension;
  return path;
}

}  // namespace

bool IsBuiltInFaceName(const std::string& name) { return platform::StartsWithIgnoringAsciiCase(name, "generic"); }

CFaceplateManager* TheFaceplateManager() { return g_manager; }
void SetFaceplateManager(CFaceplateManager* manager) { g_manager = manager; }

// With a caller-given folder source m_programFolder stays empty and only that folder is searched;
// the defaults search the user's folder first and the program's second.
CFaceplateManager::CFaceplateManager(FolderSource folder)
    : m_folder(std::move(folder)) {
  if (m_folder) return;
  m_folder = UserFaceplateFolder;
  m_programFolder = ProgramFaceplateFolder;
}

// Each global is reset only while it still points here, so destroying some other manager leaves
// the registered one in place.
CFaceplateManager::~CFaceplateManager() {
  if (TheFaceplateBitmaps() == this) SetFaceplateBitmaps(nullptr);
  if (g_manager == this) g_manager = nullptr;
}

// stored drops the extension so the selected name matches the names the menu lists; the built-in
// test looks at the full name.
bool CFaceplateManager::SelectFaceplate(const std::string& name) {
  const std::string stored =
      EndsWith(name, kFaceplateExtension) ? name.substr(0, name.size() - kFaceplateExtension.size()) : name;
  if (IsBuiltInFaceName(name)) return SelectBuiltInFace(stored);
  std::string path;
  // A relative folder would be found from wherever the player was started.
  if (size_t colon = name.find(':'); colon != std::string::npos && name.compare(colon + 1, 1, "/") == 0) {
    path = FaceplatePath(name.substr(colon + 1), name.substr(0, colon));
  } else {
    path = FaceplatePath(m_folder(), name);
    // The program folder is tried only when the user's path does not exist; if that path is absent
    // too, SelectFile refuses it.
    if (m_programFolder && !platform::FileExists(path)) path = FaceplatePath(m_programFolder(), name);
  }
  return SelectFile(path, stored);
}

// No ':' splitting and no extension stripping here; FindListedFile matches the base against file
// names whose extension may be in any case.
bool CFaceplateManager::SelectListedFaceplate(const std::string& base) {
  if (IsBuiltInFaceName(base)) return SelectBuiltInFace(base);
  const std::optional<std::string> path = FindListedFile(base);
  return path && SelectFile(*path, base);
}

// A listed file wins; otherwise SelectFaceplate handles the name, including the "NAME:FOLDER"
// form.
bool CFaceplateManager::SelectStoredFaceplate(const std::string& name) {
  if (IsBuiltInFaceName(name)) return SelectFaceplate(name);
  const std::optional<std::string> path = FindListedFile(name);
  return path ? SelectFile(*path, name) : SelectFaceplate(name);
}

void CFaceplateManager::SelectStartFaceplate(const std::string& stored) {
  // SelectBuiltInFace always returns true, so this chain always ends with some face selected.
  if (SelectStoredFaceplate(stored)) return;
  // The default is not tried a second time when it was the stored name that just failed.
  if (stored != kDefaultFaceplate && SelectStoredFaceplate(kDefaultFaceplate)) return;
  SelectBuiltInFace(kBuiltInFaceName);
}

std::optional<std::string> CFaceplateManager::FindListedFile(const std::string& base) const {
  std::optional<std::string> path = FindFaceplateFile(m_folder(), base);
  if (!path && m_programFolder) path = FindFaceplateFile(m_programFolder(), base);
  return path;
}

// Closes any open faceplate file and records the name; both selection paths set the resource
// module to the program's.
bool CFaceplateManager::SelectBuiltInFace(const std::string& name) {
  m_generic = true;
  if (m_file.IsOpen()) m_file.Close();
  m_resourceModule = framework::AppResourceModule();
  m_selectedName = name;
  return true;
}

// m_generic is cleared before the file is checked, and the open file is closed only once the new
// path passes IsValidFaceplateFile.
bool CFaceplateManager::SelectFile(const std::string& path, const std::string& name) {
  m_generic = false;
  bool result = false;
  if (IsValidFaceplateFile(path, true)) {
    if (m_file.IsOpen()) m_file.Close();
    result = m_file.Open(path, true);
  }
  m_resourceModule = framework::AppResourceModule();
  if (result) m_selectedName = name;
  return result;
}

// True only with a selected name that is not a built-in one; LoadFaceplateBitmap refuses to load
// without it.
bool CFaceplateManager::SelectedFaceplateFile() const {
  return m_selectedName && !IsBuiltInFaceName(*m_selectedName);
}

int CFaceplateManager::LoadString(uint32_t id, char* buffer, size_t size, bool allowProgram) {
  const int found = m_file.LoadString(id, buffer, size);
  // A nonzero result, a null buffer (a size query) or allowProgram false ends the lookup with the
  // faceplate's answer.
  if (found != 0 || !buffer || !allowProgram) return found;
  // While a file face is selected the bevel and gap ids report 0, so GetFaceplateColour reads them
  // as -1 rather than taking the program's colours.
  if (!m_generic && std::find(std::begin(kFaceplateOnlyStrings), std::end(kFaceplateOnlyStrings), id) != std::end(kFaceplateOnlyStrings))
    return 0;
  std::string text;
  if (!framework::LoadString(id, text)) return 0;
  return CopyTextCut(text, buffer, size);
}

std::unique_ptr<framework::CBitmap> CFaceplateManager::LoadFaceplateBitmap(framework::CDC* dc, uint32_t id,
                                                                           framework::CPalette* palette, bool* transparent,
                                                                           framework::COLORREF* transparentColor) {
  if (!SelectedFaceplateFile() || id == 0 || !dc) return nullptr;
  return m_file.LoadBitmap(id, dc, palette, transparent, transparentColor);
}

const std::vector<uint8_t>* CFaceplateManager::FindBitmapResource(uint32_t id) {
  // Faceplates carry GIF images only; the packed bitmaps are always the program's.
  std::optional<Resource> found = FindResource(id, framework::ResourceKind::Bitmap);
  return found ? LoadResource(*found) : nullptr;
}

std::optional<CFaceplateManager::Resource> CFaceplateManager::FindResource(uint32_t id, framework::ResourceKind kind) const {
  // m_resourceModule first, then the application's module; a null one, as before any selection, is
  // skipped. An unlisted kind gives null data and so nothing.
  for (const auto& module : {m_resourceModule, framework::AppResourceModule()}) {
    if (!module) continue;
    const std::vector<uint8_t>* data = kind == framework::ResourceKind::Bitmap ? module->FindBitmap(id)
                                       : kind == framework::ResourceKind::Icon ? module->FindIcon(id)
                                       : kind == framework::ResourceKind::Cursor ? module->FindCursor(id)
                                                                                 : nullptr;
    if (data) return Resource{module, kind, id, data};
  }
  return std::nullopt;
}

// The bytes were already found by FindResource; the Resource's module pointer keeps them alive.
const std::vector<uint8_t>* CFaceplateManager::LoadResource(const Resource& resource) const { return resource.data; }

// Null both when no module has the id and when FromDib rejects the bytes.
std::unique_ptr<framework::CBitmap> CFaceplateManager::LoadBitmap(uint32_t id) const {
  std::optional<Resource> found = FindResource(id, framework::ResourceKind::Bitmap);
  if (!found) return nullptr;
  auto bitmap = std::make_unique<framework::CBitmap>();
  if (!bitmap->FromDib(found->data->data(), found->data->size())) return nullptr;
  return bitmap;
}

int CFaceplateManager::GetClientTag(char* buffer, size_t size) const {
  std::string text;
  // An empty text still goes through CopyTextCut rather than returning early, so the buffer is
  // handled the same way whether or not the string exists.
  if (!framework::LoadString(kClientTagString, text)) return CopyTextCut({}, buffer, size);
  return CopyTextCut(text, buffer, size);
}

std::string FaceplateFileBase(const std::string& fileName) {
  if (!EndsWithFaceplateExtension(fileName)) return fileName;
  return fileName.substr(0, fileName.size() - kFaceplateExtension.size());
}

std::optional<std::string> FindFaceplateFile(const std::string& folder, const std::string& base) {
  // An empty base or one with '/' is refused so the search cannot leave the folder.
  if (base.empty() || base.find('/') != std::string::npos) return std::nullopt;
  const std::string inFolder = platform::WithTrailingSeparator(folder);
  const std::string exact = inFolder + base + std::string(kFaceplateExtension);
  if (platform::FileExists(exact)) return exact;
  // The exact name failed, so the listing compares each file's base, extension stripped in any
  // case; folders and entries that are not representable are skipped.
  for (const platform::FolderEntry& entry : platform::ListFolder(inFolder, std::string(kFaceplateFilePattern)))
    if (!entry.isFolder && entry.representable && FaceplateFileBase(entry.name) == base) return inFolder + entry.name;
  return std::nullopt;
}

bool IsPlainFaceplateName(const std::string& name) {
  // A leading '.' also rules out "." and "..".
  if (name.empty() || name.front() == '.' || name.find_first_of("/\\:") != std::string::npos) return false;
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

// "255, 128,0" reads as 255, 128 and 0 and gives 255 | 128 << 8 = 33023.
long ParseFaceplateColour(const std::string& text) {
  long parts[3];
  int count = 0;
  size_t at = 0;
  while (count < 3) {
    // Runs of commas are skipped, so empty fields do not count: ",,1,,2,3" still reads three
    // numbers.
    at = text.find_first_not_of(',', at);
    if (at == std::string::npos) break;
    const size_t end = std::min(text.find(',', at), text.size());
    // A signed decimal: blanks skipped, digits up to the first other character, 0 without any.
    size_t i = at;
    while (i < end && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < end && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long value = 0;
    // Only the low 16 bits are kept while digits accumulate, so a long digit run cannot overflow;
    // the next line keeps the low byte, so "300" gives 44 and "-1" gives 255.
    for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i) value = (value * 10 + (text[i] - '0')) & 0xFFFF;
    parts[count++] = (negative ? -value : value) & 0xFF;
    at = end;
  }
  // Fewer than three fields give -1; fields past the third are ignored.
  if (count < 3) return -1;
  return parts[0] | parts[1] << 8 | parts[2] << 16;
}

long GetFaceplateColour(CFaceplateManager& manager, uint32_t id, bool allowProgram) {
  // 15 bytes leave room for "255,255,255" and a terminating zero.
  char buffer[15];
  if (manager.LoadString(id, buffer, sizeof buffer, allowProgram) == 0) return -1;
  return ParseFaceplateColour(buffer);
}

int GetFaceplateSize(CFaceplateManager& manager) {
  char buffer[10];
  if (manager.LoadString(kSizeString, buffer, sizeof buffer, true) == 0) return 0;
  const std::string size = buffer;
  // The words are compared exactly, case included.
  return size == "LARGE" ? 3 : size == "MEDIUM" ? 2 : size == "SMALL" ? 1 : 0;
}

long GetFaceplateColour(uint32_t id, bool allowProgram) {
  return g_manager ? GetFaceplateColour(*g_manager, id, allowProgram) : -1;
}

int GetFaceplateSize() { return g_manager ? GetFaceplateSize(*g_manager) : 0; }

}  // namespace app
