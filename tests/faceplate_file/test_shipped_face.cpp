// The program's own face and the shipped default faceplate, made from the same art: for every
// bitmap the faceplate can replace both give the same pixels, and both give the same colours
// and size word. The face's other bitmaps are checked for being drawable at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "faceplate/face_resource_ids.h"
#include "faceplate/faceplate_file.h"
#include "faceplate/faceplate_manager.h"
#include "faceplate/gdi_helpers.h"
#include "framework/resource/resource_module.h"
#include "resources/face_string_ids.h"
#include "resources/player_resources.h"
#include "support/app_resource_module_scope.h"

namespace {

namespace fs = std::filesystem;

class ShippedFaceTest : public testing::Test {
 protected:
  void SetUp() override {
    auto program = testsupport::CompiledModule(resources::TavoroPlayer());
    ASSERT_TRUE(program);
    m_program.emplace(program);
    m_folder = fs::path(TAVORO_TEST_DATA).parent_path().parent_path() / "resources" / "faceplates";
    m_manager = std::make_unique<app::CFaceplateManager>([this] { return m_folder.string() + "/"; });
    app::SetFaceplateBitmaps(m_manager.get());
    app::SetFaceplateManager(m_manager.get());
  }
  void TearDown() override {
    app::SetFaceplateManager(nullptr);
    app::SetFaceplateBitmaps(nullptr);
  }

  struct Picture {
    bool exists = false;
    framework::CSize size{};
    std::vector<uint8_t> bits;
    bool transparent = false;
  };

  static Picture Load(uint32_t id) {
    Picture picture;
    framework::COLORREF key = 0;
    std::unique_ptr<framework::CBitmap> bitmap = app::LoadFaceplateBitmap(id, nullptr, true, &picture.transparent, &key);
    if (!bitmap) return picture;
    picture.exists = true;
    picture.size = bitmap->GetSize();
    picture.bits.resize(static_cast<size_t>(picture.size.cx) * picture.size.cy * 4);
    bitmap->GetBitmapBits(static_cast<uint32_t>(picture.bits.size()), picture.bits.data());
    return picture;
  }

  std::optional<testsupport::AppResourceModuleScope> m_program;
  fs::path m_folder;
  std::unique_ptr<app::CFaceplateManager> m_manager;
};

TEST_F(ShippedFaceTest, EveryReplaceableBitmapIsTheSameFromTheProgramAndTheFaceplate) {
  int compared = 0;
  for (uint32_t id : app::kFaceBitmapIds) {
    SCOPED_TRACE("bitmap " + std::to_string(id));
    ASSERT_TRUE(m_manager->SelectFaceplate("Generic"));
    const Picture builtIn = Load(id);
    ASSERT_TRUE(builtIn.exists);
    EXPECT_GT(builtIn.size.cx, 0);
    if (app::FaceplateImageIdForBitmap(id) <= 0) continue;
    ASSERT_TRUE(m_manager->SelectFaceplate("TavoroMusicPlayer"));
    // The faceplate's own image, not the program's fallback.
    framework::CDC dc;
    ASSERT_TRUE(m_manager->LoadFaceplateBitmap(&dc, id, nullptr, nullptr, nullptr));
    const Picture shipped = Load(id);
    ASSERT_TRUE(shipped.exists);
    EXPECT_EQ(shipped.size, builtIn.size);
    EXPECT_EQ(shipped.transparent, builtIn.transparent);
    EXPECT_TRUE(shipped.bits == builtIn.bits);
    ++compared;
  }
  EXPECT_EQ(compared, 40);
}

TEST_F(ShippedFaceTest, ColoursAndSizeAreTheSameFromTheProgramAndTheFaceplate) {
  const uint32_t ids[] = {IDS_FACE_MEDIA_BEVEL_1,         IDS_FACE_MEDIA_BEVEL_2,           IDS_FACE_TRANSPORT_BACKGROUND,
                          IDS_FACE_MEDIA_BACKGROUND,      IDS_FACE_TRANSPORT_TEXT,          IDS_FACE_MEDIA_TEXT,
                          IDS_FACE_TRANSPORT_BUTTON_TEXT, IDS_FACE_TRANSPORT_BUTTON_TEXT_2, IDS_FACE_MEDIA_BUTTON_TEXT,
                          IDS_FACE_MEDIA_BUTTON_TEXT_2,   IDS_FACE_TRANSPORT_BEVEL_1,       IDS_FACE_TRANSPORT_BEVEL_2,
                          IDS_FACE_GAP};
  ASSERT_TRUE(m_manager->SelectFaceplate("Generic"));
  std::vector<long> builtIn;
  for (uint32_t id : ids) builtIn.push_back(app::GetFaceplateColour(id, true));
  const int builtInSize = app::GetFaceplateSize();
  // The texts the faceplate reader cannot see must still read as the program says.
  EXPECT_EQ(builtIn[4], 0);
  EXPECT_EQ(builtIn[7], 153 + 153 * 256 + 102 * 65536);
  EXPECT_EQ(builtIn[0], -1);

  ASSERT_TRUE(m_manager->SelectFaceplate("TavoroMusicPlayer"));
  std::string name;
  ASSERT_TRUE(m_manager->File().GetName(name));
  EXPECT_EQ(name, "Tavoro Music Player");
  for (size_t i = 0; i < std::size(ids); ++i) EXPECT_EQ(app::GetFaceplateColour(ids[i], true), builtIn[i]) << "string " << ids[i];
  EXPECT_EQ(app::GetFaceplateSize(), builtInSize);
}

// The sizes the face's geometry implies: the four face bitmaps fill the 317-pixel width, the
// transport buttons fit between the seams at x 92, 123, 154 and 185, the link buttons are 32
// pixels apart, six tabs fit the panel's height, badges fit the top image's corner.
TEST_F(ShippedFaceTest, TheProgramsBitmapsHaveTheSizesTheFaceImplies) {
  struct Case {
    uint32_t id;
    int width, height;
    int bits;  // 8 for art, 1 for masks
  };
  const Case cases[] = {
      {IDB_FACE_TOP, 317, 40, 8},      {IDB_FACE_STRIP, 317, 20, 8},   {IDB_FACE_TRANSPORT, 317, 101, 8},
      {IDB_FACE_PANEL, 317, 207, 8},   {IDB_PREVIOUS, 30, 22, 8},      {IDB_STOP_PRESSED, 30, 22, 8},
      {IDB_PAUSE, 30, 22, 8},          {IDB_PLAY_PRESSED, 30, 22, 8},  {IDB_NEXT, 30, 22, 8},
      {IDB_LINK, 56, 30, 8},           {IDB_LINK_DISABLED, 56, 30, 8}, {IDB_TAB, 56, 26, 8},
      {IDB_TAB_MASK, 56, 26, 1},       {IDB_TAB_HIGHLIGHT_MASK, 56, 26, 1},
      {IDB_SEEK_THUMB_MASK, 12, 12, 1}, {IDB_LOGO_MASK, 60, 36, 1},   {IDB_STATUS_IDLE, 16, 16, 8},
  };
  auto module = framework::AppResourceModule();
  for (const Case& c : cases) {
    const std::vector<uint8_t>* dib = module->FindBitmap(c.id);
    ASSERT_NE(dib, nullptr) << c.id;
    ASSERT_GE(dib->size(), 40u);
    auto at = [&](size_t offset) { return int32_t((*dib)[offset] | ((*dib)[offset + 1] << 8) | ((*dib)[offset + 2] << 16) | ((*dib)[offset + 3] << 24)); };
    EXPECT_EQ(at(4), c.width) << c.id;
    EXPECT_EQ(at(8), c.height) << c.id;
    EXPECT_EQ((*dib)[14], c.bits) << c.id;
    EXPECT_LE(at(32), 256) << c.id;  // colours used
  }
  for (uint32_t id : {IDB_BADGE_VERIFIED, IDB_BADGE_UNVERIFIED}) {
    auto badge = m_manager->LoadBitmap(id);
    ASSERT_TRUE(badge);
    EXPECT_LE(badge->GetSize().cx, 30);
    EXPECT_LE(badge->GetSize().cy, 30);
  }
}

}  // namespace
