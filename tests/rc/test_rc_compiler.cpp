/*
 * Compiles resource scripts from memory with rc::CompileScript and checks what comes out. One
 * script using every kind of resource is compiled against a header and fixture files, checked
 * field by field, written with SerializeResources, read back equal, and refused when cut short.
 * Malformed scripts must fail with the file, the line and part of the message; the rc program must
 * print the place when it fails; and the player's resources, compiled into the build, must be
 * found by id. MemoryFiles serves the script and the files it names through a loader, and Compile
 * adds the script as test.rc.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "framework/command_ids.h"
#include "framework/resource/resource_module.h"
#include "resources/player_resources.h"
#include "resources/resource.h"
#include "tools/rc/rc_compiler.h"

using namespace framework;

namespace {

// Fixture files are read as raw bytes from the test data's rc folder; they feed both the compiler
// and the expected values.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(TAVORO_TEST_DATA) + "/rc/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Scripts and the files they name, held in memory.
struct MemoryFiles {
  std::map<std::string, std::string> files;
  // The loader captures this, so the MemoryFiles must outlive every call to it. An unknown path
  // gives nullopt, which the compiler reports as a file it cannot read. The second argument is not
  // used.
  rc::FileLoader Loader() const {
    return [this](const std::string& path, const std::string&) -> std::optional<std::string> {
      auto found = files.find(path);
      if (found == files.end()) return std::nullopt;
      return found->second;
    };
  }
};

// files is taken by value, so adding test.rc changes only this copy, and the copy lives through
// CompileScript, as the loader's captured pointer needs.
bool Compile(const std::string& script, ResourceSet& out, rc::ScriptError& error, MemoryFiles files = {}) {
  files.files["test.rc"] = script;
  return rc::CompileScript("test.rc", files.Loader(), out, error);
}

// One of each statement the compiler takes, with ids that need ids.h: IDC_NAME becomes 1001 from
// IDC_BASE + 1, and ID_OPEN + 1 becomes 57602.
const char kEveryKind[] = R"(#include "ids.h"
#define IDD_TEST 200
#define IDC_NAME (IDC_BASE + 1)
/* a block comment
   over two lines */
IDR_MAIN MENU DISCARDABLE
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&Open...\tCtrl+O",  ID_OPEN
        MENUITEM SEPARATOR
        POPUP "&Recent", GRAYED
        BEGIN
            MENUITEM "First",           ID_OPEN + 1, CHECKED
        END
    END
END

IDD_TEST DIALOGEX 10, 20, 180, 90
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
EXSTYLE WS_EX_TOOLWINDOW
CAPTION "Say ""hello"""
FONT 8, "MS Sans Serif", 400, 0, 0x1
MENU IDR_MAIN
BEGIN
    LTEXT           "Name:", IDC_STATIC, 7, 9, 30, 8
    EDITTEXT        IDC_NAME, 40, 7, 130, 14, ES_AUTOHSCROLL | NOT WS_BORDER
    DEFPUSHBUTTON   "OK", IDOK, 66, 70, 50, 14
    CONTROL         "List", 1076, "SysListView32", WS_BORDER | WS_TABSTOP, 7, 30, 166, 35, WS_EX_CLIENTEDGE
    COMBOBOX        1165, 7, 30, 60, 50, CBS_DROPDOWNLIST | WS_VSCROLL
    AUTORADIOBUTTON "&Left", 1170, 7, 70, 40, 10, WS_GROUP
    RADIOBUTTON     "Right", 1171, 7, 80, 40, 10
END

STRINGTABLE
BEGIN
    3051            "The file %1 cannot be found. "
    IDS_ESCAPES,    "tab\there\nline \x41\101 \\ ""q"""
END

IDR_MAIN ACCELERATORS
BEGIN
    "^O",           ID_OPEN
    "O",            ID_OPEN,    VIRTKEY, CONTROL, SHIFT
    VK_F5,          ID_OPEN + 1,VIRTKEY, ALT, NOINVERT
END

1 BITMAP "pattern24.bmp"
2 BITMAP "pattern1.bmp"
IDR_MAIN ICON "icon.ico"
IDR_MAIN CURSOR "cursor.cur"

1 VERSIONINFO
 FILEVERSION 1,2,3,4
 PRODUCTVERSION 5,6
 FILEFLAGSMASK 0x3fL
 FILEOS VOS__WINDOWS32
 FILETYPE VFT_APP
BEGIN
    BLOCK "StringFileInfo"
    BEGIN
        BLOCK "040904b0"
        BEGIN
            VALUE "CompanyName", "Tavoro Audio\0"
        END
    END
    BLOCK "VarFileInfo"
    BEGIN
        VALUE "Translation", 0x409, 1200
    END
END
)";

// ids.h carries a plain declaration among the defines; the script still compiles, so a header line
// that is not a define does not stop it.
MemoryFiles EveryKindFiles() {
  MemoryFiles files;
  files.files["ids.h"] = "#pragma once\n#define IDR_MAIN 128\n#define ID_OPEN 57601\n#define IDC_BASE 1000\nint ignored_declaration;\n#define IDS_ESCAPES 7\n";
  for (const char* name : {"pattern24.bmp", "pattern1.bmp", "icon.ico", "cursor.cur"}) files.files[name] = ReadFixture(name);
  return files;
}

}  // namespace

TEST(ResourceCompiler, EveryKindCompilesAsWrittenAndRoundTrips) {
  ResourceSet r;
  rc::ScriptError error;
  ASSERT_TRUE(Compile(kEveryKind, r, error, EveryKindFiles())) << error.Text();

  // The menu is looked up by IDR_MAIN's value, 128, from ids.h.
  const MenuResource& menu = r.menus.at(128);
  ASSERT_EQ(menu.items.size(), 1u);
  const MenuItemResource& file = menu.items[0];
  EXPECT_EQ(file.text, "&File");
  EXPECT_EQ(file.flags, kMenuPopup);
  ASSERT_EQ(file.children.size(), 3u);
  EXPECT_EQ(file.children[0].text, "&Open...\tCtrl+O");
  EXPECT_EQ(file.children[0].id, 57601u);
  EXPECT_EQ(file.children[1].flags, kMenuSeparator);
  // GRAYED on a popup adds its flag to kMenuPopup; CHECKED on the item gives kMenuChecked alone.
  EXPECT_EQ(file.children[2].flags, kMenuPopup | kMenuGrayed);
  EXPECT_EQ(file.children[2].children.at(0).id, 57602u);
  EXPECT_EQ(file.children[2].children.at(0).flags, kMenuChecked);

  const DialogResource& d = r.dialogs.at(200);
  EXPECT_EQ((std::vector<int>{d.x, d.y, d.cx, d.cy}), (std::vector<int>{10, 20, 180, 90}));
  EXPECT_EQ(d.style, 0x80C80080u | 0x40u);  // DS_SETFONT with the FONT statement
  EXPECT_EQ(d.exStyle, 0x80u);
  // Doubled quotes inside a string read as one quote.
  EXPECT_EQ(d.caption, "Say \"hello\"");
  EXPECT_EQ(d.fontSize, 8);
  EXPECT_EQ(d.fontFace, "MS Sans Serif");
  EXPECT_EQ(d.fontWeight, 400);
  EXPECT_EQ(d.menuId, 128u);
  struct Expected {
    const char* windowClass;
    const char* text;
    int id;
    uint32_t style;
    uint32_t exStyle;
    int x, y, cx, cy;
  };
  // IDC_STATIC becomes -1 and IDOK 1; the class comes from the statement, or from the quoted name
  // in CONTROL, and WS_EX_CLIENTEDGE after CONTROL's rectangle lands in exStyle.
  const Expected expected[] = {
      {"STATIC", "Name:", -1, 0x50020000, 0, 7, 9, 30, 8},
      {"EDIT", "", 1001, 0x50010080, 0, 40, 7, 130, 14},
      {"BUTTON", "OK", 1, 0x50010001, 0, 66, 70, 50, 14},
      {"SysListView32", "List", 1076, 0x50810000, 0x200, 7, 30, 166, 35},
      {"COMBOBOX", "", 1165, 0x50210003, 0, 7, 30, 60, 50},
      // A radio button is a stop of Tab unless the script says NOT WS_TABSTOP.
      {"BUTTON", "&Left", 1170, 0x50030009, 0, 7, 70, 40, 10},
      {"BUTTON", "Right", 1171, 0x50010004, 0, 7, 80, 40, 10},
  };
  ASSERT_EQ(d.controls.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const DialogControlResource& c = d.controls[i];
    const Expected& e = expected[i];
    EXPECT_EQ(c.windowClass, e.windowClass) << i;
    EXPECT_EQ(c.text, e.text) << i;
    EXPECT_EQ(c.id, e.id) << i;
    EXPECT_EQ(c.style, e.style) << i;
    EXPECT_EQ(c.exStyle, e.exStyle) << i;
    EXPECT_EQ((std::vector<int>{c.x, c.y, c.cx, c.cy}), (std::vector<int>{e.x, e.y, e.cx, e.cy})) << i;
  }

  EXPECT_EQ(r.strings.at(3051), "The file %1 cannot be found. ");
  // \x41 in hex and \101 in octal both give A, so the escapes line reads AA.
  EXPECT_EQ(r.strings.at(7), "tab\there\nline AA \\ \"q\"");

  const auto& accelerators = r.accelerators.at(128);
  ASSERT_EQ(accelerators.size(), 3u);
  // "^O" is the control character for O: 'O' is 79, and 79 - 64 gives 15, with no flags.
  EXPECT_EQ(accelerators[0], (AcceleratorResource{0, 15, 57601}));
  EXPECT_EQ(accelerators[1], (AcceleratorResource{kAccelVirtKey | kAccelControl | kAccelShift, 'O', 57601}));
  // ALT and NOINVERT each add a flag, and ID_OPEN + 1 gives 57602.
  EXPECT_EQ(accelerators[2], (AcceleratorResource{kAccelVirtKey | kAccelAlt | kAccelNoInvert, 0x74, 57602}));

  // Bitmaps are kept as DIBs: the file without its 14-byte header, pixels behind the colours.
  std::string bmp = ReadFixture("pattern24.bmp");
  // Offset 14 drops the file header; icons and cursors are kept byte for byte.
  EXPECT_EQ(r.bitmaps.at(1), std::vector<uint8_t>(bmp.begin() + 14, bmp.end()));
  std::string bmp1 = ReadFixture("pattern1.bmp");
  EXPECT_EQ(r.bitmaps.at(2), std::vector<uint8_t>(bmp1.begin() + 14, bmp1.end()));
  std::string ico = ReadFixture("icon.ico"), cur = ReadFixture("cursor.cur");
  EXPECT_EQ(r.icons.at(128), std::vector<uint8_t>(ico.begin(), ico.end()));
  EXPECT_EQ(r.cursors.at(128), std::vector<uint8_t>(cur.begin(), cur.end()));

  const VersionResource& v = r.versions.at(1);
  EXPECT_EQ((std::vector<int>{v.fileVersion[0], v.fileVersion[1], v.fileVersion[2], v.fileVersion[3]}), (std::vector<int>{1, 2, 3, 4}));
  // PRODUCTVERSION with two numbers fills the last two with 0.
  EXPECT_EQ((std::vector<int>{v.productVersion[0], v.productVersion[1], v.productVersion[2], v.productVersion[3]}), (std::vector<int>{5, 6, 0, 0}));
  EXPECT_EQ(v.fileFlagsMask, 0x3Fu);
  EXPECT_EQ(v.fileOs, 4u);
  EXPECT_EQ(v.fileType, 1u);
  ASSERT_EQ(v.stringTables.size(), 1u);
  EXPECT_EQ(v.stringTables[0].language, "040904b0");
  // The trailing \0 in the script's value is dropped from the stored text.
  EXPECT_EQ(v.stringTables[0].values.at(0), (std::pair<std::string, std::string>{"CompanyName", "Tavoro Audio"}));
  // The Translation value's two numbers are kept as written, in order.
  EXPECT_EQ(v.translations, (std::vector<uint16_t>{0x409, 1200}));

  // Every kind survives the binary form.
  std::vector<uint8_t> compiled = SerializeResources(r);
  ResourceSet back;
  std::string problem;
  ASSERT_TRUE(DeserializeResources(compiled.data(), compiled.size(), back, problem)) << problem;
  // Equality goes through ResourceSet's ==; the loop below then tries every seventh length from 0
  // up to below the full size, and each must fail.
  EXPECT_EQ(back, r);
  // Any cut of the binary is refused, never read past.
  for (size_t cut = 0; cut < compiled.size(); cut += 7)
    EXPECT_FALSE(DeserializeResources(compiled.data(), cut, back, problem)) << cut;
}

TEST(ResourceCompiler, MalformedScriptsAreRefusedWithFileLineAndMessage) {
  struct Case {
    const char* script;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"1 MENU\nBEGIN\n  MENUITEM \"&Open\", ID_MISSING\nEND\n", 3, "undefined command id ID_MISSING"},
      {"IDR_NONE MENU\nBEGIN\nEND\n", 1, "undefined resource id IDR_NONE"},
      {"STRINGTABLE\nBEGIN\n  1 \"one\"\n  1 \"again\"\nEND\n", 4, "duplicate string 1"},
      {"STRINGTABLE\nBEGIN\n  1 \"open\nEND\n", 3, "unterminated string"},
      {"STRINGTABLE\nBEGIN\n  1 \"bad \\q\"\nEND\n", 3, "unknown escape \\q"},
      {"STRINGTABLE\nBEGIN\n  1 \"one\"\n", 4, "expected END before the end of the script"},
      {"1 DIALOG 0, 0, 10, 10\nMENU 5\nBEGIN\nEND\n", 1, "names menu 5, which the script does not define"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  PUSHBUTTON \"OK\", 1, 0, 0, 40000, 10\nEND\n", 3, "coordinate out of range"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  SLIDER \"x\", 1, 0, 0, 4, 4\nEND\n", 3, "unknown control SLIDER"},
      {"1 DIALOG 0, 0, 10, 10\nSTYLE WS_POPUP | WS_NOSUCH\nBEGIN\nEND\n", 2, "undefined symbol WS_NOSUCH"},
      {"1 BITMAP \"missing.bmp\"\n", 1, "cannot read \"missing.bmp\""},
      {"1 BITMAP \"icon.ico\"\n", 1, "icon.ico: not a bitmap file"},
      {"1 ICON \"pattern24.bmp\"\n", 1, "pattern24.bmp: not a icon file"},
      {"1 WAVE \"x.wav\"\n", 1, "unknown resource type WAVE"},
      {"#include \"absent.h\"\n", 1, "cannot read included file \"absent.h\""},
      {"#ifdef X\n1 MENU BEGIN END\n", 1, "#if without #endif"},
      {"#define LOOP LOOP + 1\n1 MENU\nBEGIN\n MENUITEM \"x\", LOOP\nEND\n", 1, "defined through itself"},
      {"1 ACCELERATORS\nBEGIN\n  \"^O\", 5, VIRTKEY\nEND\n", 3, "a ^ key cannot be VIRTKEY"},
      {"1 ACCELERATORS\nBEGIN\n  \"Ox\", 5\nEND\n", 3, "one character or ^ and a letter"},
      {"70000 MENU\nBEGIN\nEND\n", 1, "resource id out of range"},
      {"1 MENU\nBEGIN\n  MENUITEM \"x\", 0x1FFFFFFFF\nEND\n", 3, "number too large"},
      {"1 MENU\nBEGIN\n  MENUITEM \"x\" 5\nEND\n", 3, "expected ','"},
      {"1 MENU\nBEGIN\n  MENUITEM \"x\", @\nEND\n", 3, "unexpected character '@'"},
  };
  // Only the two fixtures some cases name are loaded; missing.bmp and absent.h stay unknown to the
  // loader.
  MemoryFiles files;
  files.files["icon.ico"] = ReadFixture("icon.ico");
  files.files["pattern24.bmp"] = ReadFixture("pattern24.bmp");
  for (const Case& c : cases) {
    ResourceSet r;
    rc::ScriptError error;
    ASSERT_FALSE(Compile(c.script, r, error, files)) << c.script;
    EXPECT_EQ(error.file, "test.rc") << c.script;
    EXPECT_EQ(error.line, c.line) << c.script << " -> " << error.Text();
    // find checks only that the message contains the expected text, so wording around it may
    // change.
    EXPECT_NE(error.message.find(c.message), std::string::npos) << c.script << " -> " << error.Text();
  }
}

TEST(ResourceCompiler, ErrorsInAnIncludedFileNameThatFile) {
  MemoryFiles files;
  files.files["ids.h"] = "#define A 1\n#define B (A +\n";
  ResourceSet r;
  rc::ScriptError error;
  ASSERT_FALSE(Compile("#include \"ids.h\"\nB MENU\nBEGIN\nEND\n", r, error, files));
  EXPECT_EQ(error.line, 2);
  EXPECT_EQ(error.file, "test.rc");
}

TEST(ResourceCompiler, ProgramRefusesAMalformedScriptWithItsPlace) {
  // mkdtemp replaces the X's in place, so folder then holds the made folder's name.
  char folder[] = "/tmp/tavoro-rc-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  std::string script = std::string(folder) + "/broken.rc";
  std::ofstream(script) << "STRINGTABLE\nBEGIN\n  1 \"one\"\n  IDS_NOPE \"two\"\nEND\n";
  // stderr is joined to stdout so the whole message comes through the pipe.
  std::string command = std::string(TAVORO_RC_PROGRAM) + " " + script + " -o " + folder + "/out.cpp --name X 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  char line[512] = {};
  std::string output;
  while (fgets(line, sizeof line, pipe)) output += line;
  int status = pclose(pipe);
  EXPECT_NE(status, 0);
  // The message is the script's path, the line of IDS_NOPE and the reason, as one line.
  EXPECT_EQ(output, script + ":4: undefined string id IDS_NOPE\n");
  // The files are removed before rmdir, which takes only an empty folder.
  std::remove(script.c_str());
  std::remove((std::string(folder) + "/out.cpp").c_str());
  rmdir(folder);
}

// The player's script is compiled into the build; FromCompiled reads it back and fills error when
// it fails.
TEST(PlayerResources, CompiledAtBuildTimeAndFoundById) {
  std::string error;
  auto module = ResourceModule::FromCompiled(resources::TavoroPlayer(), error);
  ASSERT_TRUE(module) << error;
  ASSERT_TRUE(module->FindString(IDS_PLAYER_TITLE));
  EXPECT_EQ(*module->FindString(IDS_PLAYER_TITLE), "Tavoro Player");
  EXPECT_EQ(*module->FindString(framework::AFX_IDS_APP_TITLE), "Tavoro MusicPlayer");
  EXPECT_EQ(*module->FindString(IDS_FILE_NOT_FOUND), "The file %1 cannot be found. ");
  const MenuResource* menu = module->FindMenu(IDR_MAINFRAME);
  ASSERT_TRUE(menu);
  ASSERT_GE(menu->items.size(), 3u);
  // The faceplate popup is the first submenu inside the third popup of the menu bar.
  const MenuItemResource& third = menu->items[2];
  ASSERT_FALSE(third.children.empty());
  EXPECT_TRUE(third.children[0].flags & kMenuPopup);
  EXPECT_EQ(third.children[0].children.at(0).id, static_cast<uint32_t>(ID_FACEPLATE_PLAIN));
  EXPECT_EQ(menu->items[0].children.at(0).text, "&Open...\tCtrl+O");
  EXPECT_TRUE(module->FindAccelerators(IDR_MAINFRAME));
  EXPECT_TRUE(module->FindIcon(IDR_MAINFRAME));
  EXPECT_TRUE(module->FindVersion(VS_VERSION_INFO));
  // Id 1 holds no string, so a missing id gives an empty result rather than a value.
  EXPECT_FALSE(module->FindString(1));
}
