// The program's own face and the shipped default faceplate, made from the same art: for every
// bitmap the faceplate can replace both give the same pixels, and both give the same colours
// and size word. The face's other bitmaps are checked for being drawable at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/faceplate/face_resource_ids.h"
#include "app/faceplate/faceplate_file.h"
#include "app/faceplate/faceplate_manager.h"
#include "app/faceplate/gdi_helpers.h"
#include "framework/resource/resource_module.h"
#include "resources/face_string_ids.h"
#include "resources/player_resources.h"

namespace {

namespace fs = std::filesystem;

class ShippedFaceTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    auto program = framework::ResourceModule::FromCompiled(resources::TavoroPlayer(), error);
    ASSERT_TRUE(program) << error;
    m_previous = framework::AppResourceModule();
    framework::SetAppResourceModule(program);
    m_folder = fs::path(TAVORO_TEST_DATA).parent_path().parent_path() / "resources" / "faceplates";
    m_manager = std::make_unique<app::CFaceplateManager>([this] { return m_folder.string() + "/"; });
    app::SetFaceplateBitmaps(m_manager.get());
    app::SetFaceplateManager(m_manager.get());
  }
  void TearDown() override {
    app::SetFaceplateManager(nullptr);
    app::SetFaceplateBitmaps(nullptr);
    framework::SetAppResourceModule(m_previous);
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

  fs::path m_folder;
  std::unique_ptr<app::CFaceplateManager> m_manager;
  std::shared_ptr<const framework::ResourceModule> m_previous;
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

}  // namespace
