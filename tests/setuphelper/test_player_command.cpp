/*
 * Checks how the setup helper reads a registered open command: CommandProgram takes the program
 * from a quoted or bare first word, and IsPlayerCommand accepts only a program file named like the
 * player, in any letter case and with or without ".exe", whatever the arguments or folder name.
 */
#include <gtest/gtest.h>

#include "setuphelper/player_command.h"

namespace {

// One command line with the program expected from it and whether it counts as the player's.
struct CommandCase {
  const char* command;
  const char* program;
  bool player;
};

TEST(PlayerCommand, FindsTheProgramAndRecognisesThePlayer) {
  const CommandCase cases[] = {
      {R"("/opt/tavoro/TavoroPlayer" "%1")", "/opt/tavoro/TavoroPlayer", true},
      {R"("C:\Program Files\Tavoro\TAVOROPLAYER.EXE" "%1")", R"(C:\Program Files\Tavoro\TAVOROPLAYER.EXE)", true},
      {R"(C:\PROGRA~1\tavoroplayer.Exe %1)", R"(C:\PROGRA~1\tavoroplayer.Exe)", true},
      {"tavoroPLAYER", "tavoroPLAYER", true},
      {R"(  "/a b/my "x"y/TavoroPlayer" "%1")", R"(/a b/my "x"y/TavoroPlayer)", true},
      {R"("/opt/TavoroPlayer)", "/opt/TavoroPlayer", true},
      // Another program, even one that names the player in its arguments or folder.
      {R"("/usr/bin/vlc" "/opt/TavoroPlayer")", "/usr/bin/vlc", false},
      {R"(/opt/TavoroPlayer/vlc %1)", "/opt/TavoroPlayer/vlc", false},
      {R"("/opt/TavoroPlayer.exe.bak" "%1")", "/opt/TavoroPlayer.exe.bak", false},
      {R"("/opt/TavoroPlayer2" "%1")", "/opt/TavoroPlayer2", false},
      {"", "", false},
      {"\"\"", "", false},
  };
  for (const CommandCase& c : cases) {
    // Names the command in any failure, since every row runs inside this one test.
    SCOPED_TRACE(c.command);
    EXPECT_EQ(setuphelper::CommandProgram(c.command), c.program);
    EXPECT_EQ(setuphelper::IsPlayerCommand(c.command), c.player);
  }
}

}  // namespace
